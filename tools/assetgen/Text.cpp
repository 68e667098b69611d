/*
 * Turns strings into coverage masks with SDL_ttf and caches both the opened fonts and the rendered
 * text. renderText takes the lock and calls renderLocked, which gets its font from font();
 * fitText, textMask and inkMask all build on renderText. SDL_ttf must be initialised and the font
 * paths set before the first call.
 */
#include "Text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <tuple>

namespace assetgen {

namespace {

// SDL_ttf shares one FreeType library between all fonts, which is not safe to use from several
// threads at once: every call below holds this lock.
std::mutex g_ttfLock;
// Indexed by the Face value, so a new face needs a larger array and a higher limit in checkFonts.
std::string g_paths[4];
// A font already opened here is reused, so a later setFontPath has no effect on that face and
// size.
std::map<std::pair<int, int>, TTF_Font*> g_fonts;
std::map<std::tuple<int, int, std::string>, TextMask> g_cache;

TTF_Font* font(Face face, int px) {
    auto key = std::make_pair(int(face), px);
    auto it = g_fonts.find(key);
    if (it != g_fonts.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(g_paths[int(face)].c_str(), px);
    if (!f) {
        std::fprintf(stderr, "assetgen: cannot open font %s: %s\n", g_paths[int(face)].c_str(),
                     TTF_GetError());
        std::abort();
    }
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    g_fonts[key] = f;
    return f;
}

// RGBA32 stores the bytes in the order R, G, B, A on any machine, so byte 3 is the alpha. Rows are
// stepped by pitch, which may be larger than four bytes per pixel. The caller still owns s.
Mask surfaceAlpha(SDL_Surface* s) {
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    Mask m(conv->w, conv->h);
    SDL_LockSurface(conv);
    for (int y = 0; y < conv->h; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(conv->pixels) + size_t(y) * conv->pitch;
        for (int x = 0; x < conv->w; ++x)
            m.ref(x, y) = row[x * 4 + 3] / 255.f;
    }
    SDL_UnlockSurface(conv);
    SDL_FreeSurface(conv);
    return m;
}

// The caller must hold g_ttfLock.
TextMask renderLocked(Face face, int px, const std::string& utf8) {
    auto key = std::make_tuple(int(face), px, utf8);
    auto it = g_cache.find(key);
    if (it != g_cache.end()) return it->second;
    TTF_Font* f = font(face, px);
    TextMask out;
    out.ascent = TTF_FontAscent(f);
    SDL_Surface* s =
        utf8.empty() ? nullptr : TTF_RenderUTF8_Blended(f, utf8.c_str(), SDL_Color{255, 255, 255, 255});
    if (s) {
        out.mask = surfaceAlpha(s);
        SDL_FreeSurface(s);
    } else {
        // Empty or failed text becomes a blank mask one pixel wide and one line high.
        out.mask = Mask(1, TTF_FontHeight(f));
    }
    out.ink = out.mask.bounds(0.1f);
    // "H" supplies its own capital box, which ends the recursion. The inner call must be
    // renderLocked: renderText would lock the same non-recursive mutex again.
    if (utf8 == "H") {
        out.caps = out.ink;
    } else {
        out.caps = renderLocked(face, px, "H").ink;
    }
    g_cache[key] = out;
    return out;
}

}  // namespace

void setFontPath(Face face, const std::string& path) {
    g_paths[int(face)] = path;
}
const std::string& fontPath(Face face) {
    return g_paths[int(face)];
}

bool checkFonts() {
    std::lock_guard lock(g_ttfLock);
    for (int i = 0; i < 4; ++i) {
        TTF_Font* f = TTF_OpenFont(g_paths[i].c_str(), 20);
        if (!f) {
            std::fprintf(stderr, "assetgen: cannot open font '%s': %s\n", g_paths[i].c_str(), TTF_GetError());
            return false;
        }
        TTF_CloseFont(f);
    }
    return true;
}

TextMask renderText(Face face, int px, const std::string& utf8) {
    std::lock_guard lock(g_ttfLock);
    return renderLocked(face, px, utf8);
}

// Tries sizes downwards in steps of px / 24, at least 1: 100 goes to 96, then 92. At 6 or below
// the size is returned without being measured, so very long text may still exceed the limits.
int fitText(Face face, int px, const std::string& utf8, float maxW, float maxH) {
    for (; px > 6; px -= std::max(1, px / 24)) {
        TextMask t = renderText(face, px, utf8);
        if (t.ink.w <= maxW && t.ink.h <= maxH) return px;
    }
    return px;
}

Mask textMask(int w, int h, Face face, int px, const std::string& utf8, Vec centre, VAlign v) {
    TextMask t = renderText(face, px, utf8);
    // The capital box depends on face and size alone, so captions with different accents share a
    // baseline.
    float cy = v == VAlign::Caps ? t.caps.cy() : t.ink.cy();
    int dx = int(std::lround(centre.x - t.ink.cx()));
    int dy = int(std::lround(centre.y - cy));
    return t.mask.placed(w, h, dx, dy);
}

Mask inkMask(Face face, int px, const std::string& utf8, int margin) {
    TextMask t = renderText(face, px, utf8);
    int w = int(t.ink.w) + 2 * margin, h = int(t.ink.h) + 2 * margin;
    // Moves the ink to the margin: ink at x 3 with margin 1 shifts by -2 and lands in column 1.
    return t.mask.placed(std::max(1, w), std::max(1, h), margin - int(t.ink.x), margin - int(t.ink.y));
}

}  // namespace assetgen
