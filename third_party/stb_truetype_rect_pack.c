/* The two parts of stb that Debian's Dear ImGui calls but does not contain
 * (it is built against Debian's separately packaged stb), compiled from
 * Debian's headers into the programs, so they need no libstb at run time. */
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
