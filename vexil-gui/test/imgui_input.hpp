// Input into the current ImGui context, fed the way a window's backend feeds
// it. Dear ImGui 1.87 replaced the key map and the io.KeysDown, io.MouseDown
// and io.KeyCtrl fields a backend wrote with input events, and the Ctrl
// modifier has had two event names since (ImGuiKey_ModCtrl in 1.87 and 1.88,
// ImGuiMod_Ctrl from 1.89): imgui_input.cpp is the one place that picks the
// way for the ImGui it is built against.
#pragma once

#include <imgui.h>

namespace vexil::gui::test::input {

// Once, after the context is made and before its first frame.
void prepare(ImGuiIO& io);
// The pointer's position from the next frame on.
void mouse_at(ImGuiIO& io, ImVec2 point);
// The primary button held or released from the next frame on.
void primary_button(ImGuiIO& io, bool down);
// Ctrl held or released from the next frame on.
void ctrl(ImGuiIO& io, bool down);
// Enter held or released from the next frame on.
void enter(ImGuiIO& io, bool down);

}  // namespace vexil::gui::test::input
