#pragma once

#include <QByteArray>

#include <memory>

class ClipObj;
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
