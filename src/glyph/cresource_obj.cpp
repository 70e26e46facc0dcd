/*
 * Nothing may touch the object after the Release that deletes it.
 */
#include "cresource_obj.h"

void CResourceObj::Release()
{
    if (m_refs > 0) --m_refs;
    if (m_refs == 0) delete this;
}
