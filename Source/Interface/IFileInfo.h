/*
 * Declares the contract for reading and writing the record of one file, so that callers in other
 * libraries work through virtual calls alone. Most values come as a getter and setter pair, while
 * the formatted texts at the end can only be read. Callers and implementers share the declaration
 * order as the virtual table layout, so inserting or moving a member means rebuilding both.
 */
#pragma once

#include "DVUnknown.h"

#include <QString>
#include <QVariant>

namespace DV {

// One file of one side. Sizes are 64-bit.
class IFileInfo : public IUnknownBase {
public:
    // Hides IUnknownBase::IID. Without it Ptr::query would ask for the base id and treat the
    // IUnknownBase pointer it gets as an IFileInfo.
    static constexpr Guid IID{"{66BE5F20-98B6-477A-910D-6C9988F68AE9}"};

    virtual QVariant Modified() const = 0;
    virtual void SetModified(const QVariant &value) = 0;
    virtual QString Version() const = 0;
    virtual void SetVersion(const QString &value) = 0;
    virtual QString Ext() const = 0;
    virtual void SetExt(const QString &value) = 0;
    virtual QString ExtType() const = 0;
    virtual void SetExtType(const QString &value) = 0;
    virtual QString Path() const = 0;
    virtual void SetPath(const QString &value) = 0;
    virtual QString RelativePath() const = 0;
    virtual void SetRelativePath(const QString &value) = 0;
    virtual QString RelativeName() const = 0;
    virtual void SetRelativeName(const QString &value) = 0;
    virtual QString FullPath() const = 0;
    virtual void SetFullPath(const QString &value) = 0;
    virtual QString FileName() const = 0;
    virtual void SetFileName(const QString &value) = 0;
    virtual int32_t Attrib() const = 0;
    virtual void SetAttrib(int32_t value) = 0;
    // 64-bit, unlike Attrib, so sizes of 2 GB and above fit.
    virtual int64_t Size() const = 0;
    virtual void SetSize(int64_t value) = 0;
    virtual QString Key() const = 0;
    virtual void SetKey(const QString &value) = 0;
    virtual QString KeyPath() const = 0;
    virtual void SetKeyPath(const QString &value) = 0;
    virtual QString KeyName() const = 0;
    virtual void SetKeyName(const QString &value) = 0;
    virtual QString AttribFmat() const = 0;
    virtual QString SizeFmat() const = 0;
    virtual QString DateFmat() const = 0;
};

} // namespace DV
