/* stb_image's implementation, from Debian's header: on Linux it comes
   compiled in Debian's libstb, which has no Windows form. */
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
