/* stb_image_write's implementation, from Debian's header, compiled once for
   the tools that write pictures (the tray icon sheet); no program ships it. */
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
