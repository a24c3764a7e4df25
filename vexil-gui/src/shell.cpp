// The window shell. Frames are drawn only when something asks for one: an
// input or window event (followed by a few frames for ImGui to settle) or
// the client's own deadline. In between the thread sleeps in
// glfwWaitEventsTimeout, and a frame whose draw data equals the one on
// screen is not rendered again, so an untouched window costs next to nothing.
#include "shell.hpp"

#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <desktop_integration.hpp>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "fonts.hpp"

namespace vexil::gui {
namespace {

using Clock = std::chrono::steady_clock;

// Frames drawn after an event: ImGui needs a couple to settle (hover after a
// release, windows sizing to their content, popups opening).
constexpr int SETTLE_FRAMES = 3;

// The longest sleep honoured, so a client's "no need" cannot overflow the clock.
constexpr std::chrono::hours LONGEST_WAIT{24};

// What woke the loop, written by the GLFW callbacks through the window's
// user pointer.
struct Wakeups {
    bool input = false;    // anything ImGui may react to
    bool damaged = false;  // the window's pixels need repainting
};

Wakeups& wakeups_of(GLFWwindow* window) { return *static_cast<Wakeups*>(glfwGetWindowUserPointer(window)); }

void note_input(GLFWwindow* window) { wakeups_of(window).input = true; }

void note_damage(GLFWwindow* window) {
    wakeups_of(window).input = true;
    wakeups_of(window).damaged = true;
}

// Installed before ImGui's backend, which chains to them after its own.
void install_wakeup_callbacks(GLFWwindow* window) {
    glfwSetCursorPosCallback(window, [](GLFWwindow* w, double, double) { note_input(w); });
    glfwSetMouseButtonCallback(window, [](GLFWwindow* w, int, int, int) { note_input(w); });
    glfwSetScrollCallback(window, [](GLFWwindow* w, double, double) { note_input(w); });
    glfwSetKeyCallback(window, [](GLFWwindow* w, int, int, int, int) { note_input(w); });
    glfwSetCharCallback(window, [](GLFWwindow* w, unsigned int) { note_input(w); });
    glfwSetCursorEnterCallback(window, [](GLFWwindow* w, int) { note_input(w); });
    glfwSetWindowFocusCallback(window, [](GLFWwindow* w, int) { note_input(w); });
    glfwSetWindowIconifyCallback(window, [](GLFWwindow* w, int) { note_input(w); });
    glfwSetWindowRefreshCallback(window, note_damage);
    glfwSetFramebufferSizeCallback(window, [](GLFWwindow* w, int, int) { note_damage(w); });
    glfwSetWindowContentScaleCallback(window, [](GLFWwindow* w, float, float) { note_damage(w); });
}

std::string glfw_failure(std::string_view what) {
    const char* description = nullptr;
    glfwGetError(&description);
    return description != nullptr ? fmt::format("{}: {}", what, description) : std::string{what};
}

// Dear ImGui 1.92 replaced a draw command's texture id with a reference to
// the texture, and its renderers follow the font atlas's changes on their
// own; before, the renderer's font texture was made anew by hand.
#if IMGUI_VERSION_NUM < 19200
const ImTextureID& texture_of(const ImDrawCmd& cmd) { return cmd.TextureId; }

void renew_font_texture() {
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    ImGui_ImplOpenGL3_CreateFontsTexture();
}
#else
const ImTextureRef& texture_of(const ImDrawCmd& cmd) { return cmd.TexRef; }

void renew_font_texture() {}
#endif

// A fingerprint of everything ImGui asked to draw, to recognise a frame that
// would paint the same pixels as the one on screen.
std::uint64_t fingerprint(const ImDrawData& data) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    const auto mix = [&hash](const void* bytes, std::size_t size) {
        hash = (hash ^ std::hash<std::string_view>{}({static_cast<const char*>(bytes), size})) *
               0x100000001b3ULL;
    };
    mix(&data.DisplayPos, sizeof data.DisplayPos);
    mix(&data.DisplaySize, sizeof data.DisplaySize);
    mix(&data.FramebufferScale, sizeof data.FramebufferScale);
    for (int i = 0; i < data.CmdListsCount; ++i) {
        const ImDrawList& list = *data.CmdLists[i];
        mix(list.VtxBuffer.Data, static_cast<std::size_t>(list.VtxBuffer.size_in_bytes()));
        mix(list.IdxBuffer.Data, static_cast<std::size_t>(list.IdxBuffer.size_in_bytes()));
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            const std::uintptr_t user_callback = cmd.UserCallback != nullptr ? 1 : 0;
            mix(&cmd.ClipRect, sizeof cmd.ClipRect);
            mix(&texture_of(cmd), sizeof texture_of(cmd));
            mix(&cmd.VtxOffset, sizeof cmd.VtxOffset);
            mix(&cmd.IdxOffset, sizeof cmd.IdxOffset);
            mix(&cmd.ElemCount, sizeof cmd.ElemCount);
            mix(&user_callback, sizeof user_callback);
        }
    }
    return hash;
}

// glfwSetWindowIcon copies the pixels, so the images need not outlive it.
void set_window_icon(GLFWwindow* window) {
    std::vector<data::IconImage> images = data::icon_images();
    std::vector<GLFWimage> glfw_images;
    glfw_images.reserve(images.size());
    for (data::IconImage& image : images) {
        glfw_images.push_back({.width = image.width, .height = image.height, .pixels = image.rgba.data()});
    }
    if (!glfw_images.empty()) {
        glfwSetWindowIcon(window, static_cast<int>(glfw_images.size()), glfw_images.data());
    }
}

// The larger of the window's two content scales (they differ only on odd
// monitors), which the fonts and the style are made for.
float content_scale(GLFWwindow* window) {
    float scale_x = 1.0F;
    float scale_y = 1.0F;
    glfwGetWindowContentScale(window, &scale_x, &scale_y);
    return std::max(scale_x, scale_y);
}

// The window is scaled to its monitor, so its smallest size is in the same
// units.
void set_size_limits(GLFWwindow* window, const WindowOptions& options, float scale) {
    glfwSetWindowSizeLimits(window, static_cast<int>(static_cast<float>(options.min_width) * scale),
                            static_cast<int>(static_cast<float>(options.min_height) * scale), GLFW_DONT_CARE,
                            GLFW_DONT_CARE);
}

// Runs a release step when the scope ends, in reverse order of set-up.
class Cleanup {
public:
    explicit Cleanup(std::function<void()> release) : release_(std::move(release)) {}
    Cleanup(const Cleanup&) = delete;
    Cleanup& operator=(const Cleanup&) = delete;
    ~Cleanup() { release_(); }

private:
    std::function<void()> release_;
};

}  // namespace

std::expected<void, std::string> run_shell(const WindowOptions& options, const ClientCreator& creator) {
    Wakeups wakeups;  // outlives the window whose callbacks write it
    if (glfwInit() != GLFW_TRUE) {
        return std::unexpected(glfw_failure("failed to initialise GLFW"));
    }
    const Cleanup terminate_glfw{glfwTerminate};

    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
    // The desktop entry's StartupWMClass: the taskbar finds the entry, and
    // so its name and icon, through the window's X11 class.
    glfwWindowHintString(GLFW_X11_CLASS_NAME, data::APP_ID);
    glfwWindowHintString(GLFW_X11_INSTANCE_NAME, data::APP_ID);
    // Shown once it has its icon, so nothing sees it without one.
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    GLFWwindow* window =
        glfwCreateWindow(options.width, options.height, options.title.c_str(), nullptr, nullptr);
    if (window == nullptr) {
        return std::unexpected(glfw_failure("failed to create the window"));
    }
    const Cleanup destroy_window{[window] { glfwDestroyWindow(window); }};
    set_window_icon(window);
    glfwShowWindow(window);

    set_size_limits(window, options, content_scale(window));
    glfwMakeContextCurrent(window);
    glfwSwapInterval(1);

    glfwSetWindowUserPointer(window, &wakeups);
    install_wakeup_callbacks(window);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    const Cleanup destroy_imgui{[] { ImGui::DestroyContext(); }};
    ImGui::GetStyle() = base_style();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no window state is kept between runs
    io.LogFilename = nullptr;

    if (!ImGui_ImplGlfw_InitForOpenGL(window, true)) {
        return std::unexpected(std::string{"failed to initialise ImGui for GLFW"});
    }
    const Cleanup shutdown_glfw_backend{ImGui_ImplGlfw_Shutdown};
    if (!ImGui_ImplOpenGL3_Init("#version 130")) {
        return std::unexpected(std::string{"failed to initialise ImGui's OpenGL renderer"});
    }
    const Cleanup shutdown_gl_backend{ImGui_ImplOpenGL3_Shutdown};

    // The first atlas is uploaded by the renderer's first frame.
    UiScaler scaler{find_ui_fonts(), ImGui::GetStyle()};
    scaler.set_scale(content_scale(window));

    // Declared last, so it is destroyed before the contexts it draws into.
    const std::unique_ptr<FrameClient> client = creator();
    if (client == nullptr) {
        return std::unexpected(std::string{"the application could not be created"});
    }

    std::optional<std::uint64_t> on_screen;  // fingerprint of the shown frame
    int settle = SETTLE_FRAMES;
    Clock::time_point deadline = Clock::now();
    while (glfwWindowShouldClose(window) == GLFW_FALSE) {
        const Clock::time_point before_wait = Clock::now();
        if (settle > 0 || before_wait >= deadline) {
            glfwPollEvents();
        } else {
            glfwWaitEventsTimeout(std::chrono::duration<double>(deadline - before_wait).count());
        }
        if (glfwWindowShouldClose(window) == GLFW_TRUE) {
            break;
        }
        if (std::exchange(wakeups.input, false)) {
            settle = SETTLE_FRAMES;
        }
        const Clock::time_point now = Clock::now();
        if (settle == 0 && now < deadline) {
            continue;  // woken by something that changes nothing
        }
        settle = std::max(settle - 1, 0);

        // Moved to a monitor with another scale: new fonts and style, a new
        // texture, and the limits in the new units.
        const float scale = content_scale(window);
        if (scaler.set_scale(scale)) {
            renew_font_texture();
            set_size_limits(window, options, scale);
        }

        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplGlfw_NewFrame();
        ImGui::NewFrame();
        deadline =
            now + std::clamp<Clock::duration>(client->update(now), Clock::duration::zero(), LONGEST_WAIT);
        ImGui::Render();

        ImDrawData& draw_data = *ImGui::GetDrawData();
        const std::uint64_t print = fingerprint(draw_data);
        if (std::exchange(wakeups.damaged, false) || on_screen != print) {
            int width = 0;
            int height = 0;
            glfwGetFramebufferSize(window, &width, &height);
            glViewport(0, 0, width, height);
            const ImVec4 clear = ImGui::GetStyle().Colors[ImGuiCol_WindowBg];
            glClearColor(clear.x, clear.y, clear.z, 1.0F);
            glClear(GL_COLOR_BUFFER_BIT);
            ImGui_ImplOpenGL3_RenderDrawData(&draw_data);
            glfwSwapBuffers(window);
            on_screen = print;
        }
    }
    return {};
}

}  // namespace vexil::gui
