#pragma once

#include "CoreHelpers.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// Small text and file helpers of DVView.
namespace ViewGlobals {

// The last piece of the text split at the delimiter (a path's file name for "/").
QString GetLastToken(const QString &text, QChar delimiter);
// The legal notice of the about box.
QString CopyrightText();
// Major, minor and revision joined by ".".
QString AppVersionString();
int32_t RoundDownToEven(int32_t n);
// Creates every missing folder of an absolute path; throws DV::Error "Can not create
// destination folder." (source "CreatePath") on failure. A relative path creates nothing.
void CreatePath(const QString &path);
// False when the text holds a character no path may hold here: "*", "?", "<", ">", "|", NUL.
bool IsValidPathText(const QString &text);
// The user's temporary folder, "/" and the name.
QString TempFilePath(const QString &name);
// The two arguments that DVDiff takes: "/1:" + left and "/2:" + right.
QStringList CompareCmdLine(const QString &leftFile, const QString &rightFile);
bool IsIniFileName(const QString &name);
// The helpers DVView shares with DVCore's helper module.
using CoreHelpers::ClearReadOnly;
using CoreHelpers::CopyOverReadOnly;
using CoreHelpers::FormatSizeKB;
using CoreHelpers::JoinPath;
using CoreHelpers::TargetFolderFor;

} // namespace ViewGlobals
