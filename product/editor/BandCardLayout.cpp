/*
 * Computes card positions in stages: ideal places centred on the bands, a least-squares fit that
 * removes overlaps, then two passes that push the row inside the limits. If the row is still too
 * wide, equal narrower cards replace the result.
 */
#include "BandCardLayout.h"

namespace fervo
{
BandCards BandCardLayout::place (const BandSpans& spans, int numBands, juce::Rectangle<float> plot) noexcept
{
    const auto n = juce::jlimit (1, maxBands, numBands);
    const auto leftLimit = plot.getX() + leftInset;
    const auto rightLimit = plot.getRight() - rightInset;

    std::array<float, maxBands> widths {}, offsets {}, targets {}, x {};
    auto offset = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const auto a = spans[(size_t) i].left;
        const auto b = std::min (spans[(size_t) i].right, rightLimit);
        // A band 100 pixels wide asks for 88 and gets the minimum of 108.
        widths[(size_t) i] = juce::jlimit (minWidth, maxWidth, b - a - 12.0f);
        offsets[(size_t) i] = offset;
        targets[(size_t) i] = (a + b) * 0.5f - widths[(size_t) i] * 0.5f - offset;
        offset += widths[(size_t) i] + gap;
    }

    // Pool adjacent violators: with every card's offset taken out, non-overlapping cards are a
    // non-decreasing sequence, and the least-squares fit of one pools each falling run to its mean.
    struct Block
    {
        float sum = 0.0f;
        int count = 0;
        float mean() const noexcept { return sum / (float) count; }
    };
    std::array<Block, maxBands> blocks {};
    int numBlocks = 0;
    for (int i = 0; i < n; ++i)
    {
        blocks[(size_t) numBlocks++] = { targets[(size_t) i], 1 };
        // Merging lowers the last mean, which may now undercut the block before it, hence the
        // loop. Targets 10, 30, 20 end as 10, 25, 25.
        while (numBlocks > 1 && blocks[(size_t) numBlocks - 2].mean() > blocks[(size_t) numBlocks - 1].mean())
        {
            auto& previous = blocks[(size_t) numBlocks - 2];
            previous.sum += blocks[(size_t) numBlocks - 1].sum;
            previous.count += blocks[(size_t) numBlocks - 1].count;
            --numBlocks;
        }
    }
    for (int b = 0, i = 0; b < numBlocks; ++b)
        for (int k = 0; k < blocks[(size_t) b].count; ++k, ++i)
            x[(size_t) i] = blocks[(size_t) b].mean() + offsets[(size_t) i];

    x[0] = std::max (x[0], leftLimit);
    for (int i = 1; i < n; ++i)
        x[(size_t) i] = std::max (x[(size_t) i], x[(size_t) i - 1] + widths[(size_t) i - 1] + gap);

    // Going right to left keeps the gaps while pulling cards back from the right limit, so any
    // lack of room ends up at the first card.
    for (int i = n - 1; i >= 0; --i)
        x[(size_t) i] = std::min (x[(size_t) i], (i == n - 1 ? rightLimit : x[(size_t) i + 1] - gap) - widths[(size_t) i]);

    // Five cards in a plot 574 wide share 504 pixels less four gaps, 80 each, below minWidth.
    if (x[0] < leftLimit)
    {
        const auto width = (rightLimit - leftLimit - (float) (n - 1) * gap) / (float) n;
        for (int i = 0; i < n; ++i)
        {
            widths[(size_t) i] = width;
            x[(size_t) i] = leftLimit + (float) i * (width + gap);
        }
    }

    BandCards cards {};
    for (int i = 0; i < n; ++i)
        cards[(size_t) i] = { x[(size_t) i], top, widths[(size_t) i], height };
    return cards;
}
} // namespace fervo
