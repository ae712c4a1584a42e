/*
 * Builds the preset list afresh on each call, pairing every preset with parameter ids and plain
 * values. The ids have to match those made in createParameters(), because they are written out
 * here as bare strings.
 */
#include "FervoFactoryPresets.h"

namespace fervo
{
namespace
{
// These numbers are positions in the list returned by styleNames(). Reordering that list without
// changing them would give the presets different sounds.
enum Style
{
    tube = 0,
    tape = 1,
    warm = 2,
    clip = 3,
    fold = 4,
    rectify = 5,
    crush = 6
};
} // namespace

// The list is returned by value, so the caller owns it.
std::vector<velor::FactoryPreset> createFactoryPresets()
{
    // Each entry holds a name, a category, its settings and a text that only "Guitar Bite" fills
    // in. Values are in the parameter's own unit: decibels for drive, percent for mix, bias and
    // tone, Hz for crossovers. An id without a number means the first band, so "drive" is band 1
    // and "drive2" band 2. Multiband presets must set "bands", as its default is 1 and the
    // settings for higher bands would otherwise go unheard.
    return {
        { "Bus Thickener", "Mix", { { "style", warm }, { "drive", 14.0f }, { "mix", 60.0f } }, {} },
        { "Subtle Warmth", "Mix", { { "style", tube }, { "drive", 6.0f }, { "bias", 10.0f } }, {} },
        { "Tape-Style Glue", "Mix", { { "style", tape }, { "drive", 10.0f }, { "tone", -15.0f } }, {} },
        { "Hard Edge", "Drums", { { "style", clip }, { "drive", 12.0f }, { "tone", 10.0f } }, {} },
        { "Snare Clip Edge", "Drums", { { "style", clip }, { "drive", 20.0f }, { "mix", 50.0f }, { "tone", 25.0f } }, {} },
        { "Vocal Air", "Vocals", { { "style", tube }, { "drive", 8.0f }, { "tone", 35.0f }, { "mix", 45.0f } }, {} },
        { "Radio Voice", "Vocals", { { "style", rectify }, { "drive", 14.0f }, { "tone", 45.0f }, { "bias", 20.0f } }, {} },
        { "Guitar Bite",
          "Guitar",
          { { "style", tube }, { "drive", 12.0f }, { "bias", 15.0f }, { "tone", 15.0f }, { "mix", 70.0f } },
          "Tube-style crunch with a little upper-mid push: adds edge to a clean or lightly driven guitar. "
          "Blended 70% so the pick attack stays natural." },
        { "808 Growl", "Bass", { { "style", rectify }, { "drive", 16.0f }, { "mix", 55.0f } }, {} },
        { "Fuzz Box", "Creative", { { "style", rectify }, { "drive", 30.0f }, { "bias", 40.0f }, { "tone", -20.0f } }, {} },
        { "Metal Fold", "Creative", { { "style", fold }, { "drive", 18.0f }, { "mix", 70.0f } }, {} },
        { "Lo-Fi Crunch", "Creative", { { "style", crush }, { "drive", 22.0f }, { "tone", -30.0f }, { "mix", 80.0f } }, {} },
        { "Clean Low, Hot Top",
          "Mix",
          { { "bands", 2 }, { "xover1", 250.0f }, { "style", warm }, { "drive", 3.0f }, { "style2", tube }, { "drive2", 14.0f }, { "mix2", 70.0f } },
          {} },
        { "Bass Grit, Smooth Mids",
          "Bass",
          { { "bands", 3 }, { "xover1", 180.0f }, { "xover2", 4000.0f }, { "style", rectify }, { "drive", 16.0f }, { "mix", 60.0f }, { "style2", tape }, { "drive2", 6.0f }, { "style3", tube }, { "drive3", 8.0f }, { "tone3", 15.0f }, { "mix3", 50.0f } },
          {} },
        { "Drum Bus Split",
          "Drums",
          { { "bands", 3 }, { "xover1", 120.0f }, { "xover2", 2500.0f }, { "style", tape }, { "drive", 8.0f }, { "style2", clip }, { "drive2", 12.0f }, { "mix2", 60.0f }, { "tone2", 5.0f }, { "style3", tube }, { "drive3", 6.0f }, { "mix3", 40.0f } },
          {} },
    };
}
} // namespace fervo
