/*
 * Turns error numbers into the exception that carries them and into the Korean text a user reads.
 * Two number sources meet here: the program's own ErrNo values, worded by ErrDescription, and
 * system errno values, worded by ErrnoDescription. RaiseError throws for the first kind, while
 * FromErrno only builds the object for the second and leaves the throw to its caller. All paths
 * end in the constructor that takes a plain number and a finished text.
 */
#include "PlandraError.h"

#include <cerrno>

// The text is moved into m_description, so m_what must be built from the members and not from the
// parameter. That works because members are initialised in declaration order, with m_what last.
// ErrNo::Overflow gives "6: 오버플로". The UTF-8 bytes are kept as a member so that the pointer from
// what() stays valid as long as the exception does.
PlandraError::PlandraError(long number, QString description)
    : m_number(number), m_description(std::move(description)),
      m_what(QString("%1: %2").arg(m_number).arg(m_description).toUtf8()) {}

PlandraError::PlandraError(ErrNo number)
    : PlandraError(static_cast<long>(number), ErrDescription(number)) {}

// An empty detail adds no parentheses, so callers may pass a path without checking it first.
PlandraError::PlandraError(ErrNo number, const QString& detail)
    : PlandraError(static_cast<long>(number), detail.isEmpty()
                                                  ? ErrDescription(number)
                                                  : ErrDescription(number) + " (" + detail + ")") {}

// The number kept is the raw errno, not an ErrNo. Taking err by value means later library calls
// that change errno cannot alter it; the caller has to read errno right after the failing call.
PlandraError PlandraError::FromErrno(int err, const QString& path) {
    const QString text = ErrnoDescription(err);
    // The two-argument arg() fills both places in one pass, so a path that itself contains "%1" is
    // left as it is.
    return PlandraError(err, path.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, path));
}

QString ErrnoDescription(int err) {
    switch (err) {
    case EPERM:
    case EACCES: return QStringLiteral("사용 권한이 없습니다.");
    case ENOENT: return QStringLiteral("파일이나 폴더가 없습니다.");
    case ENOTDIR: return QStringLiteral("경로에 폴더가 아닌 것이 있습니다.");
    case EISDIR: return QStringLiteral("파일이 있어야 할 곳에 폴더가 있습니다.");
    case ELOOP:
        return QStringLiteral("심볼릭 링크가 너무 여러 번 이어지거나 자기 자신을 가리킵니다.");
    case ENAMETOOLONG: return QStringLiteral("파일 이름이나 경로가 너무 깁니다.");
    case EEXIST: return QStringLiteral("같은 이름의 파일이 이미 있습니다.");
    case ENOSPC: return QStringLiteral("디스크 공간이 부족합니다.");
    case EDQUOT: return QStringLiteral("디스크 사용 한도를 넘었습니다.");
    case EFBIG:
    case EOVERFLOW: return QStringLiteral("파일이 너무 큽니다.");
    case EIO: return QStringLiteral("디스크를 읽거나 쓰는 중에 입출력 오류가 발생했습니다.");
    case EROFS: return QStringLiteral("읽기 전용 파일 시스템이어서 쓸 수 없습니다.");
    case EBUSY:
    case ETXTBSY: return QStringLiteral("다른 프로그램이 파일을 사용하고 있습니다.");
    // EMFILE is the limit of this process, ENFILE that of the whole system.
    case EMFILE:
    case ENFILE: return QStringLiteral("열려 있는 파일이 너무 많습니다.");
    case ENOMEM: return QStringLiteral("메모리가 부족합니다.");
    case EXDEV: return QStringLiteral("다른 디스크로는 옮길 수 없습니다.");
    case ENXIO:
    case ENODEV: return QStringLiteral("장치가 없거나 연결되어 있지 않습니다.");
    // On Linux EWOULDBLOCK has the same value as EAGAIN, and ENOTSUP the same as EOPNOTSUPP below;
    // adding either as a case of its own would not compile.
    case EAGAIN: return QStringLiteral("지금은 쓸 수 없습니다. 잠시 뒤에 다시 하십시오.");
    case EINTR: return QStringLiteral("작업이 중간에 끊어졌습니다.");
    case EINVAL: return QStringLiteral("잘못된 값으로 파일 작업을 했습니다.");
    case ENOTEMPTY: return QStringLiteral("폴더가 비어 있지 않습니다.");
    case EMLINK: return QStringLiteral("링크가 너무 많습니다.");
    case ESTALE: return QStringLiteral("네트워크 파일과의 연결이 끊어졌습니다.");
    case ETIMEDOUT: return QStringLiteral("응답 시간이 지났습니다.");
    case EOPNOTSUPP: return QStringLiteral("이 파일 시스템에서는 할 수 없는 작업입니다.");
    case ENOLCK: return QStringLiteral("파일 잠금을 더 만들 수 없습니다.");
    // The number goes into the text because nothing else there tells one unlisted error from
    // another.
    default: return QStringLiteral("파일 작업 중에 시스템 오류가 발생했습니다. (오류 %1)").arg(err);
    }
}

// The switch has no default on purpose of checking: compilers that warn about unhandled
// enumerators can then point at a new ErrNo that still lacks its text.
QString ErrDescription(ErrNo number) {
    switch (number) {
    case ErrNo::InvalidCall: return QStringLiteral("프로시저 호출 또는 인수가 잘못되었습니다.");
    case ErrNo::Overflow: return QStringLiteral("오버플로");
    case ErrNo::OutOfMemory: return QStringLiteral("메모리가 부족합니다.");
    case ErrNo::SubscriptRange: return QStringLiteral("첨자 사용이 잘못되었습니다.");
    case ErrNo::TypeMismatch: return QStringLiteral("형식이 일치하지 않습니다.");
    case ErrNo::FileNotFound: return QStringLiteral("파일을 찾을 수 없습니다.");
    case ErrNo::FileExists: return QStringLiteral("파일이 이미 있습니다.");
    case ErrNo::PermissionDenied: return QStringLiteral("사용 권한이 없습니다.");
    case ErrNo::PathFileAccess: return QStringLiteral("경로 또는 파일에 접근하지 못했습니다.");
    case ErrNo::PathNotFound: return QStringLiteral("경로를 찾을 수 없습니다.");
    case ErrNo::ResourceNotFound: return QStringLiteral("리소스를 찾을 수 없습니다.");
    case ErrNo::ElementMissing: return QStringLiteral("컨트롤 배열 요소가 없습니다.");
    case ErrNo::ElementExists: return QStringLiteral("개체가 이미 로드되었습니다.");
    case ErrNo::InvalidProperty: return QStringLiteral("속성 값이 잘못되었습니다.");
    case ErrNo::InvalidPicture: return QStringLiteral("그림이 잘못되었습니다.");
    case ErrNo::BadCustomerCode: return QStringLiteral("고객 코드가 올바르지 않습니다.");
    case ErrNo::NoDotInMapValue: return QStringLiteral("약도 파일 이름에 확장자가 없습니다.");
    case ErrNo::JpegWrite: return QStringLiteral("JPEG 파일을 만들 수 없습니다.");
    case ErrNo::MapNotShown:
        return QStringLiteral("약도를 불러오지 못해 저장하거나 인쇄할 수 없습니다.");
    case ErrNo::SettingsWrite: return QStringLiteral("설정 파일에 쓸 수 없습니다.");
    case ErrNo::CustomerInUse:
        return QStringLiteral(
            "이 고객의 약도를 다른 약도 편집기에서 편집하고 있습니다. 그 편집기를 "
            "닫은 뒤 다시 여십시오.");
    case ErrNo::SourceInUse:
        return QStringLiteral(
            "복사한 고객의 약도를 다른 약도 편집기에서 편집하고 있습니다. 그 편집기를 "
            "닫은 뒤 다시 붙이십시오.");
    case ErrNo::LaunchBusy:
        return QStringLiteral(
            "다른 약도 편집기가 시작하는 동안 기다렸지만 끝나지 않아 설정 파일을 사용할 수 "
            "없습니다. 잠시 뒤 다시 하십시오.");
    case ErrNo::ServerUnreachable: return QStringLiteral("데이터베이스 서버에 연결할 수 없습니다.");
    case ErrNo::ChangedElsewhere:
        return QStringLiteral("연결이 끊긴 동안 다른 편집기에서 이 고객의 약도를 바꾸었습니다. "
                              "화면의 약도는 저장되지 않습니다. 약도를 닫고 다시 여십시오.");
    case ErrNo::ServerSetting:
        return QStringLiteral("데이터베이스 서버 설정(경로설정/DB서버)을 사용할 수 없습니다.");
    case ErrNo::PicturesElsewhere:
        return QStringLiteral("이 약도 폴더의 그림이 서버에 저장된 약도의 그림과 다릅니다. 다른 "
                              "컴퓨터에서 저장한 그림이 이 폴더에 없습니다. 모든 컴퓨터가 같은 "
                              "약도 폴더(경로설정/Map경로)를 쓰는지 확인하십시오.");
    case ErrNo::DatabaseNotOpen: return QStringLiteral("데이터베이스가 열려 있지 않습니다.");
    }
    // Reached only by a value outside the enumerators, which a cast from long can produce since
    // the enum has a fixed underlying type.
    return QStringLiteral("알 수 없는 오류입니다.");
}

// Declared noreturn, so it must throw on every path; callers go on without a return after it, as
// FrmPreView::Form_Load does.
void RaiseError(ErrNo number) {
    throw PlandraError(number);
}
void RaiseError(ErrNo number, const QString& detail) {
    throw PlandraError(number, detail);
}
