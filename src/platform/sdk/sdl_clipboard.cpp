// The system clipboard through SDL once a window is up; until then (and headless) the text is
// kept in memory like MemoryClipboard does.
#include <SDL.h>

#include "platform/core/log.h"
#include "platform/sdk/local_sdks.h"

namespace apex {

void SdlClipboard::SetText(const std::string& text) {
    fallback_.SetText(text);
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_SetClipboardText(text.c_str()) != 0)
        Log::Warn("clipboard: SDL refused the text: ", SDL_GetError());
}

std::string SdlClipboard::GetText() const {
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_HasClipboardText()) {
        char* t = SDL_GetClipboardText();
        std::string out = t ? t : "";
        SDL_free(t);
        return out;
    }
    return fallback_.GetText();
}

}  // namespace apex
