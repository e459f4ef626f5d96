#pragma once
// Shot files that reach the film editor from outside: dropped on the clip
// list, pasted from the clipboard or picked in the shot chooser. They arrive
// as local paths; clips keep stored paths (Windows form, Windows-1250).

#include <QString>
#include <QStringList>

#include <string>

class QMimeData;

// The local files of a file list (text/uri-list), in their order; other
// entries are left out.
QStringList LocalFilesOf(const QMimeData* Data);

// The stored form of a local path: under a folder of the DriveMap setting
// (the home folder first of all) it is that folder's stored prefix followed
// by the rest in Windows form, so that a project keeps working when the home
// folder moves; elsewhere it is the local path itself.
QString StoredFormOfLocal(const QString& Local);
// StoredFormOfLocal as a clip's shot path (Windows-1250); refused with the
// user's message when the clip project cannot hold it.
std::string StoredPathOfLocal(const QString& Local);

// Whether the name ends in ".tape", in any case.
bool IsTapeFile(const QString& Name);
