#pragma once

// The groups of pictures. Each draws its pictures and writes them into the pack; the groups are
// independent and run on separate threads.

#include "tools/assetgen/pictures/Pack.h"

namespace assetgen::pic {

void drawCards(PicturePack& pack);                     // cards.plist, cards.png
void drawObstacles(PicturePack& pack);                 // obstacle overlays and their particles
void drawEffects(PicturePack& pack);                   // banners, coin, combo, undo, sparks
void drawBats(PicturePack& pack);                      // effect/bat/
void drawLightning(PicturePack& pack);                 // effect/lightning/
void drawGameBackground(PicturePack& pack);            // game/bk.png
void drawWelcomeBackgrounds(PicturePack& pack);        // welcome/bk.png, launch.png
void drawMapBackground(PicturePack& pack, int which);  // map/bk1..3.png (which 1 to 3)
void drawClouds(PicturePack& pack);                    // map/cloud.png
void drawButtons(PicturePack& pack);                   // every button and check box
void drawPanels(PicturePack& pack);                    // dialog panels, headers, ribbons
void drawIcons(PicturePack& pack);                     // stars, coins, locks, tools, map pieces
void drawLogo(PicturePack& pack);                      // login/ logo pieces
void drawFonts(PicturePack& pack);                     // bitmap font, digit strips, font files
void drawAppIcons(PicturePack& pack);                  // icons/moonfold-48, -128, -256

}  // namespace assetgen::pic
