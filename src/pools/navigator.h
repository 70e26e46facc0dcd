#pragma once

class Iterator;

// Something that moves a grid through its Iterator: the pool slider and the storyboard navigator.
class Navigator
{
public:
    explicit Navigator(Iterator* iterator, int last_position = 0)
        : m_iterator(iterator), m_last_position(last_position)
    {}
    virtual ~Navigator() = default;
    Navigator(const Navigator&) = delete;
    Navigator& operator=(const Navigator&) = delete;

    virtual void forward(int n);
    virtual void backward(int n);
    // Moves the grid to show index; without force only when index differs from the last position.
    virtual void go_to(int index, bool force);

    Iterator* iterator() const { return m_iterator; }
    int last_position() const { return m_last_position; }

protected:
    Iterator* m_iterator; // not owned
    int m_last_position;
};
