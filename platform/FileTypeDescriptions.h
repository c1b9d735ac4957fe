#pragma once

#include <QString>

namespace DV::Platform {

// The description of a file type from the shared MIME info, looked up once per extension.
class FileTypeDescriptions {
public:
    static QString forExtension(QStringView extension);
};

} // namespace DV::Platform
