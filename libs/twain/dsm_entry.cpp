// The one entry point of the source manager library.
#include "source_manager.h"

#include <type_traits>

extern "C" __attribute__((visibility("default"))) TW_UINT16 DSM_Entry(TW_IDENTITY* pOrigin,
                                                                      TW_IDENTITY* pDest, TW_UINT32 DG,
                                                                      TW_UINT16 DAT, TW_UINT16 MSG,
                                                                      TW_MEMREF pData)
{
    return SourceManager::instance().entry(pOrigin, pDest, DG, DAT, MSG, pData);
}

// Checked against the declaration applications use to call it.
static_assert(std::is_same_v<decltype(&DSM_Entry), DSMENTRYPROC>);
