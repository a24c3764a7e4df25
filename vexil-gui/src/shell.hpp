// The window shell: GLFW + OpenGL3 + Dear ImGui around a per-frame callback.
#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <string>

namespace vexil::gui {

struct WindowOptions {
    std::string title;
    int width = 0;  // initial inner size, logical points
    int height = 0;
    int min_width = 0;
    int min_height = 0;
};

// What the shell drives once per frame. update() draws with ImGui and
// returns the longest the shell may wait before the next frame.
class FrameClient {
public:
    virtual ~FrameClient() = default;
    virtual std::chrono::steady_clock::duration update(std::chrono::steady_clock::time_point now) = 0;
};

// Called once, after the window, its GL context and the ImGui context exist.
using ClientCreator = std::function<std::unique_ptr<FrameClient>()>;

// Opens the window, creates the client and runs frames until the window is
// closed. A failure (no display, no OpenGL, ...) comes back as its description.
[[nodiscard]] std::expected<void, std::string> run_shell(const WindowOptions& options,
                                                         const ClientCreator& creator);

}  // namespace vexil::gui
