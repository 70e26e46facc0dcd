#pragma once

#include <cstdint>

// The root of the reference-counted toolkit objects (callbacks, the cursor object). Objects are made
// with new; the last Release deletes them.
class CResourceObj
{
public:
    CResourceObj() = default;
    CResourceObj(const CResourceObj&) = delete;
    CResourceObj& operator=(const CResourceObj&) = delete;
    virtual ~CResourceObj() = default;

    void AddRef() { ++m_refs; }
    // Drops one reference and deletes the object when none is left. An object nobody ever referenced
    // is deleted at once.
    void Release();

    std::uint32_t RefCount() const { return m_refs; }

private:
    std::uint32_t m_refs = 0;
};
