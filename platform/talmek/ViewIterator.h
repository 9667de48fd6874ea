// A forward iterator over the views of a document, in the document's order; the default value is the end.
#pragma once

#include <cstddef>
#include <iterator>

#include "platform/mfc/DocView.h"

namespace talmek {

// m_next runs one step ahead of m_view, the view the iterator stands on.
class view_iterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = CView*;
    using difference_type = std::ptrdiff_t;
    using pointer = CView* const*;
    using reference = CView* const&;

    view_iterator() = default;
    explicit view_iterator(const CDocument* doc) : m_doc(doc) {
        if (m_doc) {
            m_next = m_doc->GetFirstViewPosition();
            Advance();
        }
    }
    // Refers to the iterator's own member, so the reference shows another view once the iterator
    // advances.
    reference operator*() const { return m_view; }
    view_iterator& operator++() {
        Advance();
        return *this;
    }
    view_iterator operator++(int) {
        view_iterator old = *this;
        Advance();
        return old;
    }
    // Compares the current views alone, so an iterator that has run out equals a default one.
    friend bool operator==(const view_iterator& a, const view_iterator& b) { return a.m_view == b.m_view; }

private:
    // GetNextView returns the view at m_next and moves m_next on; a null m_next means the list is
    // finished.
    void Advance() { m_view = m_next && m_doc ? m_doc->GetNextView(m_next) : nullptr; }
    const CDocument* m_doc = nullptr;
    POSITION m_next = nullptr;
    CView* m_view = nullptr;
};

} // namespace talmek
