// The settings store that stands in for the registry: keys named by paths
// ("\Software\QRX\Lumivardex\1.1.0.0\") under two roots, the machine's and
// the user's, holding string and 32-bit integer values that keep their kind
// across a reload. Key paths and value names match without regard to case.
//
// Each root is one file in the regedit export style, kept in a directory
// that tests set; every write replaces the file atomically.
#pragma once
#include <QString>
#include <QStringList>

class RegistryKey {
public:
    enum Root { LocalMachine, CurrentUser };
    enum class Kind { None, String, Integer };

    // The machine root is /etc/QRX unless LUMIVARDEX_MACHINE_SETTINGS names
    // another directory; the user root is QRX in the user's configuration
    // directory.
    static void SetRootDirectory(Root root, const QString& nativeDir);
    static QString RootDirectory(Root root);

    RegistryKey() = default;
    ~RegistryKey() = default;
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // Opens the key with full access, creating it when create is set. Fails
    // when the key is missing (and not to be created) or the root cannot be
    // written.
    bool Open(Root root, const QString& keyPath, bool create);
    void Close();
    bool IsOpen() const { return open_; }
    QString Path() const { return path_; }

    Kind ValueKind(const QString& name) const;
    bool ValueExists(const QString& name) const { return ValueKind(name) != Kind::None; }
    // False when the value is missing or of the other kind.
    bool ReadString(const QString& name, QString& value) const;
    bool ReadInteger(const QString& name, int& value) const;
    // False, with the reason in LastError(), when the store cannot be written.
    bool WriteString(const QString& name, const QString& value);
    bool WriteInteger(const QString& name, int value);
    bool DeleteValue(const QString& name);
    QStringList ValueNames() const;
    QString LastError() const { return error_; }

private:
    bool open_ = false;
    Root root_ = CurrentUser;
    QString path_;
    QString error_;
};
