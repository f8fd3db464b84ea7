/*
 * Keeps a captured picture untouched and a composed copy beside it, redrawing only the boxes an
 * edit affects. An edit changes m_state, queues boxes in m_changes for takeChanges, recomposes
 * them and records a whole copy of the state in a linear history. Undo and redo load a
 * neighbouring entry back. The draft lies outside the state, so it shows in the composed picture
 * but never enters the history.
 */
#include "Markup.h"

#include <utility>

// The composed picture is copied from m_captured because the parameter has already been moved
// from. Entry 0 is the bare capture, where undo stops.
Markup::Markup(Raster captured) : m_captured(std::move(captured)), m_composed(m_captured) {
    m_state.crop = m_captured.bounds();
    m_history.push_back(m_state);
}

// Drops the entries that redo could still reach: with 4 entries and position 1, two are kept, the
// new one makes three and the position becomes 2. Ids keep counting up, so a dropped step's id is
// not reused.
void Markup::newStep() {
    m_history.resize(m_position + 1);
    m_state.id = ++m_lastId;
    m_history.push_back(m_state);
    ++m_position;
}

// The history's current entry follows the state: the step's result is what undo goes back from.
void Markup::place(Shape shape) {
    if (shape.tool == Tool::Crop) {
        // A crop can only shrink: columns 80 to 130 within a crop ending at 100 keep 80 to 100.
        const Box kept = boundsOf(shape).intersection(m_state.crop);
        if (kept.empty() || kept == m_state.crop) return;
        m_state.crop = kept;
        m_changes.push_back(m_captured.bounds());
    } else {
        // Must come before the move, which empties the shape.
        touch(shape);
        m_state.shapes.push_back(std::move(shape));
        recompose(boundsOf(m_state.shapes.back()));
    }
    newStep();
}

void Markup::remove(size_t index) {
    if (index >= m_state.shapes.size()) return;
    const Shape gone = std::move(m_state.shapes[index]);
    m_state.shapes.erase(m_state.shapes.begin() + std::ptrdiff_t(index));
    // The shape has left the list by now, so recomposing its box doesn't draw it again.
    touch(gone);
    recompose(boundsOf(gone));
    newStep();
}

// Records a copy for moveBy to overwrite, so a whole drag is one undo step. Without it, moveBy
// would alter the previous step's entry.
void Markup::beginMove(size_t index) {
    if (index < m_state.shapes.size()) newStep();
}

void Markup::moveBy(size_t index, int dx, int dy) {
    if (index >= m_state.shapes.size() || m_state.shapes[index].tool == Tool::Blacken) return;
    Shape& shape = m_state.shapes[index];
    const Shape before = shape;
    shape.moveBy(dx, dy);
    m_history[m_position] = m_state;
    touch(before);
    touch(shape);
    for (const Box& box : coverOf(before)) recompose(box);
    for (const Box& box : coverOf(shape)) recompose(box);
}

void Markup::retype(size_t index, std::string text, Coverage glyphs) {
    if (index >= m_state.shapes.size()) return;
    Shape& shape = m_state.shapes[index];
    const Box before = boundsOf(shape);
    shape.text = std::move(text);
    shape.glyphs = std::move(glyphs);
    const Box after = boundsOf(shape);
    m_changes.push_back(before);
    m_changes.push_back(after);
    // Both boxes are needed, as a shorter text leaves old pixels outside its new box.
    recompose(before);
    recompose(after);
    newStep();
}

void Markup::showDraft(const Shape& draft) {
    if (m_draft) touch(*m_draft);
    // Swapped before recomposing, which draws m_draft; otherwise the old draft would come back.
    const std::optional<Shape> before = std::exchange(m_draft, draft);
    touch(draft);
    if (before)
        for (const Box& box : coverOf(*before)) recompose(box);
    for (const Box& box : coverOf(draft)) recompose(box);
}

void Markup::dropDraft() {
    if (!m_draft) return;
    const Shape before = std::move(*m_draft);
    m_draft.reset();
    touch(before);
    for (const Box& box : coverOf(before)) recompose(box);
}

bool Markup::undo() {
    if (!canUndo()) return false;
    --m_position;
    restore(m_history[m_position]);
    return true;
}

bool Markup::redo() {
    if (!canRedo()) return false;
    ++m_position;
    restore(m_history[m_position]);
    return true;
}

// Only the shapes that differ between the two states are composed again.
void Markup::restore(const State& state) {
    const State before = std::exchange(m_state, state);
    if (!(before.crop == m_state.crop)) m_changes.push_back(m_captured.bounds());
    std::vector<Box> boxes;
    const size_t common = std::min(before.shapes.size(), m_state.shapes.size());
    size_t same = 0;
    while (same < common && before.shapes[same].fromX == m_state.shapes[same].fromX &&
           before.shapes[same].fromY == m_state.shapes[same].fromY &&
           before.shapes[same].text == m_state.shapes[same].text &&
           before.shapes[same].tool == m_state.shapes[same].tool)
        ++same;
    // From the first difference on, both lists count: undoing the removal of the second of four
    // shapes gives 2 + 3 boxes.
    for (size_t i = same; i < before.shapes.size(); ++i) boxes.push_back(boundsOf(before.shapes[i]));
    for (size_t i = same; i < m_state.shapes.size(); ++i) boxes.push_back(boundsOf(m_state.shapes[i]));
    for (const Box& box : boxes) {
        m_changes.push_back(box);
        recompose(box);
    }
}

void Markup::touch(const Shape& shape) {
    for (const Box& box : coverOf(shape)) m_changes.push_back(box);
}

// The captured pixels, every blackening, then the other shapes in the order placed, then the draft.
void Markup::recompose(const Box& wanted) {
    // Clipped so that the row copies stay inside the picture.
    const Box box = wanted.intersection(m_captured.bounds());
    if (box.empty()) return;
    for (int y = box.top; y < box.bottom; ++y)
        std::copy(m_captured.row(y) + box.left, m_captured.row(y) + box.right, m_composed.row(y) + box.left);
    for (const Shape& shape : m_state.shapes)
        if (shape.tool == Tool::Blacken) drawShape(m_composed, shape, box);
    if (m_draft && m_draft->tool == Tool::Blacken) drawShape(m_composed, *m_draft, box);
    for (const Shape& shape : m_state.shapes)
        if (shape.tool != Tool::Blacken && !boundsOf(shape).intersection(box).empty())
            drawShape(m_composed, shape, box);
    if (m_draft && m_draft->tool != Tool::Blacken) drawShape(m_composed, *m_draft, box);
}

// Searches backwards, so the shape drawn last wins where several overlap. Blackened areas are
// passed over.
std::optional<size_t> Markup::shapeAt(int x, int y) const {
    for (size_t i = m_state.shapes.size(); i-- > 0;)
        if (m_state.shapes[i].tool != Tool::Blacken && hits(m_state.shapes[i], x, y)) return i;
    return std::nullopt;
}

int Markup::stepsPlaced() const {
    int steps = 0;
    for (const Shape& shape : m_state.shapes) steps += shape.tool == Tool::Step;
    return steps;
}

std::vector<Box> Markup::takeChanges() { return std::exchange(m_changes, {}); }
