#pragma once
#include <optional>
#include <vector>

#include "Raster.h"
#include "Shape.h"

// The picture being marked up: the picture as captured, the shapes placed on it as objects, the
// crop, every step back to the opening, and the one composed picture that shows them. A blackening
// replaces the captured pixels under it and is drawn before every other shape, so nothing drawn
// later (or earlier) can show what it covers; only undo takes it away. No blur, no pixelation.
class Markup {
public:
    explicit Markup(Raster captured);

    const Raster& composed() const { return m_composed; }
    const Raster& captured() const { return m_captured; }
    const std::vector<Shape>& shapes() const { return m_state.shapes; }
    // The part of the picture that is kept: all of it until a crop.
    const Box& crop() const { return m_state.crop; }

    // A new step each: placed last (a crop narrows the kept part; an empty crop changes nothing).
    void place(Shape shape);
    void remove(size_t index);
    // A drag of a placed shape: begun once (one step), moved as often as the pointer moves.
    void beginMove(size_t index);
    void moveBy(size_t index, int dx, int dy);
    // A text's new characters and their pixels: one step each, so that undo takes back typing.
    void retype(size_t index, std::string text, Coverage glyphs);

    // The shape drawn while the button is still down: shown, no step yet.
    void showDraft(const Shape& draft);
    void dropDraft();

    bool undo();
    bool redo();
    bool canUndo() const { return m_position > 0; }
    bool canRedo() const { return m_position + 1 < m_history.size(); }
    // Whether anything was done since the opening (or since `delivered`).
    bool changedSinceDelivery() const { return m_state.id != m_deliveredId; }
    void delivered() { m_deliveredId = m_state.id; }

    // The topmost shape that can be moved under the point, or none (blackenings stay where they are).
    std::optional<size_t> shapeAt(int x, int y) const;
    // The steps placed so far, for the next number.
    int stepsPlaced() const;

    // What changed since the last call, in picture pixels; a changed crop counts as all of it.
    std::vector<Box> takeChanges();
    // The kept part of the composed picture, as it would go out now.
    Raster result() const { return cutOut(m_composed, m_state.crop); }

private:
    struct State {
        std::vector<Shape> shapes;
        Box crop;
        // Each step's own number: undo back to the delivered step is no change.
        unsigned id = 0;
    };
    // Makes room for a new step: the steps undone so far are forgotten.
    void newStep();
    void restore(const State& state);
    void recompose(const Box& box);
    void touch(const Shape& shape);

    Raster m_captured;
    Raster m_composed;
    State m_state;
    std::vector<State> m_history;
    size_t m_position = 0;
    unsigned m_lastId = 0;
    unsigned m_deliveredId = 0;
    std::optional<Shape> m_draft;
    std::vector<Box> m_changes;
};
