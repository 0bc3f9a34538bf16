#pragma once
// Included by the file that defines main(). On Android SDL's Java side starts the game by
// calling SDL_main in libmain.so; SDL_main.h renames main to it, with C linkage. Elsewhere
// main stays main.
#ifdef __ANDROID__
#include <SDL_main.h>
#endif
