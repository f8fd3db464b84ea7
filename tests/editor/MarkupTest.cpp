/*
 * Drives Markup through the edits a user makes and checks the resulting pixels. Tests place shapes
 * on a generated picture, then compare composed(), which keeps the full size, or result(), which
 * is cut to the crop, with the capture, with a known colour or with a second Markup. Undo, redo
 * and delivery are checked through the same calls, and shapes are addressed by their index in the
 * order placed.
 */
#include "editor/Markup.h"

#include <gtest/gtest.h>

namespace {

constexpr std::uint32_t kRed = 0xFFFF0000, kYellow = 0xFFFFFF00, kBlack = 0xFF000000;

// A picture whose every pixel differs from its neighbours, so that a shape drawn at the wrong place shows.
Raster pattern(int width, int height, std::uint32_t seed) {
    Raster raster(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            raster.row(y)[x] = 0xFF000000 | ((std::uint32_t(x * 7 + y * 13) * 2654435761u + seed) & 0xFFFFFF);
    return raster;
}

// The two points are stored as given, without sorting, so a shape dragged right to left or upwards
// reaches Markup that way.
Shape shape(Tool tool, int x0, int y0, int x1, int y1, std::uint32_t colour = kRed) {
    Shape made;
    made.tool = tool;
    made.fromX = x0;
    made.fromY = y0;
    made.toX = x1;
    made.toY = y1;
    made.colour = colour;
    made.diameter = 20;
    return made;
}

// A solid rectangle of coverage takes the place of drawn glyphs, so no font is needed.
Coverage block(int width, int height) {
    return Coverage{width, height, std::vector<std::uint8_t>(size_t(width) * size_t(height), 255)};
}

// The box's right and bottom are exclusive, and it must lie within both pictures.
bool sameInside(const Raster& a, const Raster& b, const Box& box) {
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            if (a.at(x, y) != b.at(x, y)) return false;
    return true;
}

int changedPixels(const Raster& a, const Raster& b) {
    int count = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) count += a.pixels[i] != b.pixels[i];
    return count;
}

TEST(Markup, BlackeningHidesWhatWasUnderItWhateverIsDrawnOverItOrBeforeIt) {
    const Box hidden{20, 10, 60, 30};
    Raster results[2];
    // The same edits run over two pictures that differ everywhere. If anything of the covered
    // pixels came through, the two results would differ inside the box.
    for (int i = 0; i < 2; ++i) {
        Markup markup(pattern(100, 50, i == 0 ? 0x123456 : 0xABCDEF));
        markup.place(shape(Tool::Highlighter, 15, 5, 40, 40, kYellow));  // before it
        // A shape's end point is itself covered while a Box ends one past its last pixel, hence
        // the minus one.
        markup.place(shape(Tool::Blacken, hidden.left, hidden.top, hidden.right - 1, hidden.bottom - 1));
        markup.place(shape(Tool::Highlighter, 10, 0, 70, 45, kYellow));  // over it
        markup.place(shape(Tool::Crop, 18, 8, 80, 40));
        results[i] = markup.result();
        // The crop starts at (18, 8), so the hidden box, starting at (20, 10), is found at (2, 2)
        // in the result.
        const Box inCrop = hidden.moved(-18, -8);
        for (int y = inCrop.top; y < inCrop.bottom; ++y)
            for (int x = inCrop.left; x < inCrop.right; ++x) ASSERT_EQ(results[i].at(x, y), kBlack) << x << "," << y;
    }
    EXPECT_TRUE(sameInside(results[0], results[1], hidden.moved(-18, -8)));
}

TEST(Markup, ABlackeningCannotBeMovedOrPicked) {
    Markup markup(pattern(60, 40, 1));
    markup.place(shape(Tool::Blacken, 10, 10, 30, 30));
    EXPECT_FALSE(markup.shapeAt(20, 20));
    markup.beginMove(0);
    // Had the move worked, the left edge would go from 10 to 25 and the pixel at (12, 12) would
    // show the picture again.
    markup.moveBy(0, 15, 0);
    EXPECT_EQ(markup.composed().at(12, 12), kBlack);
    EXPECT_EQ(markup.shapes()[0].fromX, 10);
}

TEST(Markup, UndoAllGivesTheCapturedPictureAndRedoAllTheEditedOne) {
    const Raster captured = pattern(120, 80, 7);
    Markup markup(captured);
    markup.place(shape(Tool::Rectangle, 5, 5, 50, 40));
    markup.place(shape(Tool::Arrow, 100, 70, 20, 10));
    markup.place(shape(Tool::Blacken, 60, 10, 90, 30));
    markup.beginMove(0);
    markup.moveBy(0, 10, 12);
    markup.place(shape(Tool::Step, 30, 60, 30, 60));
    // Index 1 is the arrow; taking a shape away is a step that can be undone, like placing one.
    markup.remove(1);
    markup.place(shape(Tool::Crop, 0, 0, 99, 69));
    const Raster edited = markup.result();
    const Raster editedWhole = markup.composed();
    int steps = 0;
    while (markup.undo()) ++steps;
    // Five placed shapes, one move and one removal make seven; beginMove and moveBy together count
    // as a single step.
    EXPECT_EQ(steps, 7);
    EXPECT_EQ(markup.composed().pixels, captured.pixels);
    EXPECT_EQ(markup.result().pixels, captured.pixels);
    EXPECT_FALSE(markup.changedSinceDelivery());
    while (markup.redo()) --steps;
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(markup.composed().pixels, editedWhole.pixels);
    EXPECT_EQ(markup.result().pixels, edited.pixels);
    EXPECT_EQ(markup.result().width, 100);
}

// The picture as changed piece by piece equals the same shapes composed in one go.
TEST(Markup, PiecewiseRepaintEqualsAFreshComposition) {
    const Raster captured = pattern(200, 150, 3);
    Markup markup(captured);
    markup.place(shape(Tool::Blacken, 40, 40, 80, 60));
    markup.place(shape(Tool::Arrow, 10, 140, 190, 20));
    markup.place(shape(Tool::Rectangle, 100, 100, 150, 140));
    markup.place(shape(Tool::Highlighter, 30, 30, 120, 70, kYellow));
    // Twelve moves of (-3, 2) add up to (-36, 24), which takes the arrow's start from (10, 140) to
    // (-26, 164), outside the picture. The draft slides right meanwhile, so each repaint has to
    // restore what the previous draft and arrow covered.
    for (int step = 0; step < 12; ++step) {
        markup.beginMove(1);
        markup.moveBy(1, -3, 2);
        markup.showDraft(shape(Tool::Rectangle, step * 5, 0, step * 5 + 40, 30));
    }
    markup.dropDraft();
    Markup fresh(captured);
    // Shapes are placed again in their stored order, since a later one is drawn over an earlier
    // one. The dropped draft must have left no trace, in the list or in the pixels.
    for (const Shape& placed : markup.shapes()) fresh.place(placed);
    EXPECT_EQ(changedPixels(markup.composed(), fresh.composed()), 0);
}

struct ToolCase {
    const char* name;
    Shape made;
    // A pixel the shape must have changed.
    int x, y;
};

TEST(Markup, EachToolChangesPixelsOnlyInsideItsBounds) {
    Shape text = shape(Tool::Text, 50, 40, 50, 40);
    text.glyphs = block(12, 8);
    Shape step = shape(Tool::Step, 90, 60, 90, 60);
    step.glyphs = Coverage{4, 4, std::vector<std::uint8_t>(16, 255)};
    // Each probe sits where its tool surely paints: the rectangle's on its left edge, the arrows'
    // at the tip, the step's 6 pixels left of the centre, within the radius of 10 and clear of the
    // 4 x 4 glyphs. The second arrow swaps the end points, so the bounds must hold for either
    // direction.
    const ToolCase cases[] = {
        {"rectangle", shape(Tool::Rectangle, 20, 20, 80, 60), 20, 40},
        {"arrow", shape(Tool::Arrow, 10, 10, 120, 90), 120, 90},
        {"arrow backwards", shape(Tool::Arrow, 120, 90, 10, 10), 10, 10},
        {"text", text, 55, 44},
        {"highlighter", shape(Tool::Highlighter, 30, 30, 60, 50, kYellow), 40, 40},
        {"step", step, 84, 60},
        {"blacken", shape(Tool::Blacken, 5, 5, 25, 25), 5, 5},
    };
    const Raster captured = pattern(160, 120, 11);
    for (const ToolCase& c : cases) {
        Markup markup(captured);
        markup.place(c.made);
        // Bounds that are too tight fail in the loop below, because a painted pixel then lies
        // outside them.
        const Box bounds = boundsOf(c.made);
        EXPECT_NE(markup.composed().at(c.x, c.y), captured.at(c.x, c.y)) << c.name;
        for (int y = 0; y < captured.height; ++y)
            for (int x = 0; x < captured.width; ++x)
                if (!bounds.contains(x, y)) {
                    ASSERT_EQ(markup.composed().at(x, y), captured.at(x, y)) << c.name;
                }
    }
}

TEST(Markup, AnArrowEndsInItsHeadAtTheReleasePoint) {
    Markup markup(Raster(100, 100, 0xFFFFFFFF));
    markup.place(shape(Tool::Arrow, 10, 50, 90, 50));
    EXPECT_EQ(markup.composed().at(90, 50), kRed);
    EXPECT_EQ(markup.composed().at(80, 55), kRed);  // the head is wider than the line
    // Also 5 pixels below the line, but far from the tip, where only the thin shaft runs.
    EXPECT_NE(markup.composed().at(30, 55), kRed);
}

TEST(Markup, CropKeepsThePixelsOfItsBoxAndNarrowsFurtherCrops) {
    const Raster captured = pattern(80, 60, 5);
    Markup markup(captured);
    // Dragged from bottom right to top left; both corners are kept, so the width is 50 - 10 + 1 =
    // 41 and the height 21.
    markup.place(shape(Tool::Crop, 50, 40, 10, 20));
    Raster kept = markup.result();
    ASSERT_EQ(kept.width, 41);
    ASSERT_EQ(kept.height, 21);
    EXPECT_EQ(kept.at(0, 0), captured.at(10, 20));
    EXPECT_EQ(kept.at(40, 20), captured.at(50, 40));
    // The second crop is given in coordinates of the whole picture and is intersected with the
    // first: x 10 to 19 and y 20 to 29 remain, 10 x 10 with the same top-left pixel.
    markup.place(shape(Tool::Crop, 0, 0, 19, 29));
    kept = markup.result();
    EXPECT_EQ(kept.width, 10);
    EXPECT_EQ(kept.height, 10);
    EXPECT_EQ(kept.at(0, 0), captured.at(10, 20));
}

TEST(Markup, TypingIsOneStepACharacterAndDeliveryClearsTheChange) {
    Markup markup(pattern(60, 40, 9));
    EXPECT_FALSE(markup.changedSinceDelivery());
    markup.place(shape(Tool::Text, 5, 5, 5, 5));
    markup.retype(0, "a", block(6, 8));
    markup.retype(0, "ab", block(12, 8));
    EXPECT_TRUE(markup.changedSinceDelivery());
    markup.delivered();
    EXPECT_FALSE(markup.changedSinceDelivery());
    // Undo takes back only the last retype. Stepping away from the delivered state counts as a
    // change, even though it goes backwards.
    markup.undo();
    EXPECT_EQ(markup.shapes()[0].text, "a");
    EXPECT_TRUE(markup.changedSinceDelivery());
}

TEST(Markup, StepsCountInTheOrderPlaced) {
    Markup markup(pattern(60, 40, 2));
    for (int i = 0; i < 3; ++i) {
        Shape step = shape(Tool::Step, 10 + i * 15, 20, 0, 0);
        // The caller assigns the number from the count of steps present, so after an undo the next
        // step takes the freed number again.
        step.number = markup.stepsPlaced() + 1;
        markup.place(step);
    }
    EXPECT_EQ(markup.shapes()[2].number, 3);
    markup.undo();
    EXPECT_EQ(markup.stepsPlaced(), 2);
}

}  // namespace
