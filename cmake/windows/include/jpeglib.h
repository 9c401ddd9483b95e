// JUCE's JPEG loader includes <jpeglib.h> inside a namespace of its own and,
// built with MinGW, names the type boolean in that namespace. libjpeg's
// Windows configuration leaves boolean to <rpcndr.h> (global, unsigned char)
// once windows.h has been read, so it is declared here, as the same type,
// where the loader looks for it.
typedef unsigned char boolean;
#include_next <jpeglib.h>
