#pragma once

#include "error.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class ClipObj;
class DeSerializer;
class Serializer;

// The clip database version written in front of every pool's item list.
constexpr qint32 kClipDatabaseVersion = 512;

// The stored class name of a clip: "AviObj", "BmpObj" or "ExeObj".
QByteArray ClipClassName(const ClipObj& clip);
// A new, empty clip of a stored class name; raises Error("Cannot create clip object dynamically")
// for any other name.
std::unique_ptr<ClipObj> CreateClip(const QByteArray& className);
// Writes the clip's class name and its record.
void WriteClipRecord(Serializer& out, const ClipObj& clip);

// One record of an item list as the pools read it.
struct ClipRecord
{
    QByteArray className;
    // The record as loaded; null for an unknown class or a record that could not be read.
    std::unique_ptr<ClipObj> clip;
    // Why the pool leaves the record out (an unknown class, a bad record, a file that fails
    // Validate); none for a clip it takes.
    std::optional<Error> error;
};
// Reads the next record: the class name, the clip's record, then the check of its file. An unknown
// class name is not skipped in the stream: what follows is read from where the stream stands.
// Raises Error when the record itself cannot be read (the stream ends in it, or holds no valid
// value): nothing after it can be read either.
ClipRecord ReadClipRecord(DeSerializer& in);
// The message for a record the pool leaves out.
QString SkippedClipReport(const Error& error);
// The one message for all the records a pool left out: the message above for one, a count and the
// first reasons for more.
QString SkippedClipsReport(const QList<Error>& errors);
