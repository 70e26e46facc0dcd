#pragma once

#include "frame_index.h"

// The frame indexes of the movies read lately, shared by every reader in the process (thread-safe).
// An entry is used only while its file keeps its identity, size and modification time.
namespace FrameIndexCache {

// The index of the file if it is cached and the file unchanged, else null.
std::shared_ptr<const FrameIndex> find(const QString& path);
// The cached index, or one read now from the packets alone when they settle it (and kept); null when
// building it needs the decoding walk (or the file is not a movie). Never decodes.
std::shared_ptr<const FrameIndex> getFromPackets(const QString& path);
// The cached index, or a new one built now (and kept). Null with `error` when the file cannot be read.
std::shared_ptr<const FrameIndex> get(const QString& path, QString* error = nullptr,
                                      const std::atomic_bool* cancel = nullptr);

} // namespace FrameIndexCache
