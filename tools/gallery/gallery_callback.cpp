#include "gallery_callback.h"

#include "cglyph.h"
#include "gallery_window.h"

int GalleryCallback::note(GlyphEvent* e)
{
    m_window->NoteEvent(*e);
    return 0;
}

int GalleryCallback::OnClick(GlyphEvent* e)
{
    note(e);
    m_window->Clicked(e->sender->id());
    return 0;
}

int GalleryCallback::OnDrag(GlyphEvent* e)
{
    note(e);
    m_window->SliderMoved(e->sender->id());
    return 0;
}

int GalleryCallback::OnKeyDown(GlyphEvent* e)
{
    note(e);
    // The command buttons form one row: the arrow keys move along it, past disabled buttons.
    const int id = e->sender->id();
    return Navigate(e->sender->parentWidget(), id - 1, 0, id + 1, 0);
}
