/* stb_image's implementation, from Debian's header, compiled into the
   programs: Debian's libstb has no Windows form, and its package name
   differs between Debian releases. */
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
