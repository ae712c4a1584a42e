#pragma once

namespace velor
{
/** The window's colour scheme. `black` is never stored or offered; a product imposes it. */
enum class Skin
{
    instrument = 0,
    studio = 1,
    black = 2
};

/** A skin a product imposes on every window of the process; when set it wins over the user's
    choice. Written once by the product's processor constructor, read wherever the editor
    resolves its skin (message thread). */
struct ForcedSkin
{
    bool set = false;
    Skin skin = Skin::instrument;
};

extern ForcedSkin forcedSkin;
} // namespace velor
