// Placeholder until the page is written: draws nothing.
#include "pages.hpp"

namespace vexil::gui {

void show_performance_page(App& /*app*/) {}

}  // namespace vexil::gui
