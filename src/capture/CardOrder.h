#pragma once

#include "storage/Capture.h"

#include <QList>
#include <QString>
#include <QStringList>

// Which of two card files the camera wrote later: by the entry key where
// both have a numeric one (the box counts keys up), else by the folder and
// then the file name within it (cameras number both upwards, and a folder
// is opened after the last number of the one before).
namespace CardOrder {

// True when `entry` was written after `than`; every entry is newer than an
// empty one (the starting point of an empty card).
bool isNewer(const QString& entry, const QString& than);
// The newest of `entries`; empty for none.
QString newest(const QStringList& entries);
// The entries newer than `than`, in the order given (the box lists its card
// in shooting order; mixed kinds of entries have no order of their own).
QStringList newerThan(const QStringList& entries, const QString& than);
// True when `entry` is the file the camera writes right after `previous`:
// the next key where both keys are numbers, else the next file number (or
// the same one: a RAW and its JPEG; in a new folder only the next). A file
// past a gap means the camera wrote files nobody reported.
bool follows(const QString& entry, const QString& previous);
// Newest first, in one total order (entries with numeric keys by key,
// before the others, those by folder and file name); equal ones keep their
// order. The strip's order, whatever path brought each picture.
QStringList newestFirst(const QStringList& entries);
QList<Capture> newestFirst(const QList<Capture>& captures);

} // namespace CardOrder
