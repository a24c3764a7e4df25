#include "imgui_input.hpp"

namespace vexil::gui::test::input {

#if IMGUI_VERSION_NUM < 18700

// The key map: each of ImGui's named keys is its own index in io.KeysDown.
void prepare(ImGuiIO& io) {
    for (int key = 0; key < ImGuiKey_COUNT; ++key) {
        io.KeyMap[key] = key;
    }
}

void mouse_at(ImGuiIO& io, ImVec2 point) { io.MousePos = point; }

void primary_button(ImGuiIO& io, bool down) { io.MouseDown[0] = down; }

void ctrl(ImGuiIO& io, bool down) { io.KeyCtrl = down; }

void enter(ImGuiIO& io, bool down) { io.KeysDown[ImGuiKey_Enter] = down; }

#else

// Input events need no key map.
void prepare(ImGuiIO& /*io*/) {}

void mouse_at(ImGuiIO& io, ImVec2 point) { io.AddMousePosEvent(point.x, point.y); }

void primary_button(ImGuiIO& io, bool down) { io.AddMouseButtonEvent(ImGuiMouseButton_Left, down); }

#if IMGUI_VERSION_NUM < 18900
void ctrl(ImGuiIO& io, bool down) { io.AddKeyEvent(ImGuiKey_ModCtrl, down); }
#else
void ctrl(ImGuiIO& io, bool down) { io.AddKeyEvent(ImGuiMod_Ctrl, down); }
#endif

void enter(ImGuiIO& io, bool down) { io.AddKeyEvent(ImGuiKey_Enter, down); }

#endif

}  // namespace vexil::gui::test::input
