#pragma once
// For the SDL window's .cpp (and tests) only: the window hands the input backend every event it
// does not use itself. Kept out of sdl_input.h so no public header names an SDL type.
union SDL_Event;

namespace apex {

void HandleSdlInputEvent(const SDL_Event& e);

}  // namespace apex
