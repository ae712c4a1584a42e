#include "support/EditorTestSupport.h"
#include "support/ReferencePictures.h"

#include "framework/editor/controls/Knob.h"
#include "product/editor/FervoEditor.h"

#include <gtest/gtest.h>

namespace fervo
{
namespace
{
juce::StringArray knobTitles (juce::Component& root)
{
    juce::StringArray titles;
    for (auto* child : root.getChildren())
    {
        if (dynamic_cast<velor::Knob*> (child) != nullptr)
            titles.add (child->getTitle());
        titles.addArray (knobTitles (*child));
    }
    return titles;
}

TEST (FervoEditor, OpensInTheBlackSkinWithBandOneKnobsAndOutput)
{
    FervoProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    ASSERT_NE (dynamic_cast<FervoEditor*> (editor.get()), nullptr);
    EXPECT_TRUE (velor::forcedSkin.set);
    EXPECT_EQ (velor::theme().skin, velor::Skin::black);
    EXPECT_EQ (editor->getWidth(), 960);
    EXPECT_EQ (editor->getHeight(), 640);
    EXPECT_EQ (knobTitles (*editor), (juce::StringArray { "Drive", "Bias", "Tone", "Mix", "Output" }));
}

/** The saturator's window at three sizes in every skin, as PNG files in the build folder. */
TEST (FervoEditor, Pictures)
{
    for (const auto& [skin, name] : { std::pair { velor::Skin::black, "black" }, std::pair { velor::Skin::studio, "studio" }, std::pair { velor::Skin::instrument, "instrument" } })
    {
        FervoProcessor processor;
        velor::test::ScopedSkin scopedSkin (skin);
        FervoEditor editor (processor);
        for (const auto scale : { 0.75f, 1.0f, 2.0f })
        {
            editor.setScale (scale);
            const auto percent = juce::String (juce::roundToInt (scale * 100.0f));
            const auto image = velor::render::renderComponent (editor, 1.0f);
            EXPECT_EQ (image.getWidth(), juce::roundToInt (960.0f * scale));
            EXPECT_TRUE (velor::test::matchesReferencePicture (image, "editor-" + juce::String (name) + "-" + percent + ".png"));
        }
    }
}
} // namespace
} // namespace fervo
