#include "platform/font.h"

#include <SDL_ttf.h>

#include <string>

#include "platform/log.h"

namespace platform {

Font& Font::Default() {
    static Font font;
    return font;
}

Font::Font() {
    for (int& a : asciiAdvance) a = -1;
    if (!TTF_WasInit() && TTF_Init() != 0) {
        Log::Error(std::string("Font system failed to start: ") + TTF_GetError());
        return;
    }
    TTF_Font* font = TTF_OpenFont(BLOCKFALL_FONT, kPixelSize);
    if (!font) {
        Log::Error(std::string("Font not found: ") + BLOCKFALL_FONT + " (" + TTF_GetError() + ")");
        return;
    }
    handle = font;
    lineHeight = TTF_FontHeight(font);
    for (int c = 32; c < 127; ++c) {
        int minx, maxx, miny, maxy, adv;
        if (TTF_GlyphIsProvided32(font, static_cast<Uint32>(c)) &&
            TTF_GlyphMetrics32(font, static_cast<Uint32>(c), &minx, &maxx, &miny, &maxy, &adv) == 0)
            asciiAdvance[c] = adv;
    }
}

bool Font::GetCharacterAdvance(char32_t c, int& advance) const {
    if (c < 128) {
        if (asciiAdvance[c] < 0) return false;
        advance = asciiAdvance[c];
        return true;
    }
    auto* font = static_cast<TTF_Font*>(handle);
    int minx, maxx, miny, maxy;
    if (!font || !TTF_GlyphIsProvided32(font, static_cast<Uint32>(c))) return false;
    return TTF_GlyphMetrics32(font, static_cast<Uint32>(c), &minx, &maxx, &miny, &maxy, &advance) == 0;
}

}  // namespace platform
