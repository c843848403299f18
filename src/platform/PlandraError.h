#pragma once
// The one error type of the program: a number and a description, as every message shows them.
#include <QString>
#include <exception>

enum class ErrNo : long {
    InvalidCall = 5, // an argument out of its range
    Overflow = 6,    // a 16-bit counter past 32767
    OutOfMemory = 7,
    SubscriptRange = 9, // a list position outside its list
    TypeMismatch = 13,  // a text that is not a number
    FileNotFound = 53,
    FileExists = 58,
    PermissionDenied = 70,
    PathFileAccess = 75,
    PathNotFound = 76,
    ResourceNotFound = 326,
    ElementMissing = 340, // an item box or handle that does not exist
    ElementExists = 360,  // an item box that is already loaded
    InvalidProperty = 380,
    InvalidPicture = 481,
    BadCustomerCode = 1001,
    NoDotInMapValue = 1002,
    JpegWrite = 1003,
    MapNotShown = 1004, // a start-up that did not draw the map: nothing to save
    SettingsWrite = 1005,
    CustomerInUse = 1006,     // another editor has the customer's map open
    SourceInUse = 1007,       // another editor has the copied customer's map open
    LaunchBusy = 1008,        // the launch lock did not come in time
    ServerUnreachable = 1009, // the office's database server cannot be reached or refused us
    ChangedElsewhere = 1010,  // another editor changed the map while this one was cut off
    ServerSetting = 1011,     // the database server setting cannot be used as it stands
    PicturesElsewhere = 1012, // the picture folder holds pictures of another save than the rows
    DatabaseNotOpen = 3420,
};

class PlandraError : public std::exception {
public:
    PlandraError(long number, QString description);
    explicit PlandraError(ErrNo number);
    PlandraError(ErrNo number, const QString& detail);

    long Number() const { return m_number; }
    const QString& Description() const { return m_description; }
    const char* what() const noexcept override { return m_what.constData(); }

    // Errors raised from errno after a failing file call: its Korean description and the path.
    static PlandraError FromErrno(int err, const QString& path);

private:
    long m_number;
    QString m_description;
    QByteArray m_what;
};

// Korean description of one of the editor's own error numbers.
QString ErrDescription(ErrNo number);
// Korean description of a system error number (errno), in place of the system's English text.
QString ErrnoDescription(int err);

[[noreturn]] void RaiseError(ErrNo number);
[[noreturn]] void RaiseError(ErrNo number, const QString& detail);
