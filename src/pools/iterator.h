#pragma once

// The scrolling interface of a thumbnail grid, driven by the navigators (the pool slider and the
// storyboard's scroll buttons).
class Iterator
{
public:
    virtual ~Iterator() = default;

    virtual Iterator& scroll_forward(int n) = 0;
    virtual Iterator& scroll_backward(int n) = 0;
    virtual Iterator& move_to(int index) = 0;
    virtual bool at_begin() const = 0;
    virtual bool at_end() const = 0;

protected:
    Iterator() = default;
    Iterator(const Iterator&) = default;
    Iterator& operator=(const Iterator&) = default;
};
