#include "PlandraError.h"

#include <cstring>

PlandraError::PlandraError(long number, QString description)
    : m_number(number), m_description(std::move(description)),
      m_what(QString("%1: %2").arg(m_number).arg(m_description).toUtf8()) {}

PlandraError::PlandraError(ErrNo number)
    : PlandraError(static_cast<long>(number), ErrDescription(number)) {}

PlandraError::PlandraError(ErrNo number, const QString& detail)
    : PlandraError(static_cast<long>(number), detail.isEmpty()
                                                  ? ErrDescription(number)
                                                  : ErrDescription(number) + " (" + detail + ")") {}

PlandraError PlandraError::FromErrno(int err, const QString& path) {
    QString text = QString::fromLocal8Bit(std::strerror(err));
    if (!path.isEmpty()) text += ": " + path;
    return PlandraError(err, text);
}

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
    case ErrNo::DatabaseNotOpen: return QStringLiteral("데이터베이스가 열려 있지 않습니다.");
    }
    return QStringLiteral("알 수 없는 오류입니다.");
}

void RaiseError(ErrNo number) {
    throw PlandraError(number);
}
void RaiseError(ErrNo number, const QString& detail) {
    throw PlandraError(number, detail);
}
