#include "app/cFormPlacement.h"

#include "platform/SettingsStore.h"

#include <QDataStream>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

const QString Section = QStringLiteral("WindowPlacement");

// Far beyond any desktop; keeps the rectangle arithmetic of a damaged record from overflowing.
constexpr qint32 CoordinateLimit = 1 << 24;

using TFields = std::array<qint32, TWindowPlacement::Size / 4>;

// The record's fields in their order: length, flags, show command, min position, max position,
// normal rectangle (left, top, right, bottom).
TFields Fields(const TWindowPlacement& p)
{
    const QRect& r = p.NormalPosition;
    return {TWindowPlacement::Size,
            qint32(p.Flags),
            qint32(p.ShowCmd),
            p.MinPosition.x(),
            p.MinPosition.y(),
            p.MaxPosition.x(),
            p.MaxPosition.y(),
            r.x(),
            r.y(),
            r.x() + r.width(),
            r.y() + r.height()};
}

bool WithinLimit(qint32 value) { return std::abs(qint64(value)) <= CoordinateLimit; }

// The Windows rectangle of a normal position: its right and bottom lie just outside.
std::array<QPoint, 4> Corners(const QRect& r)
{
    const int right = r.x() + r.width();
    const int bottom = r.y() + r.height();
    return {QPoint(r.x(), r.y()), QPoint(right, r.y()), QPoint(r.x(), bottom), QPoint(right, bottom)};
}

// A monitor counts from its top-left corner up to, but not including, its last column and row.
bool OnMonitor(const QPoint& point, const QRect& monitor)
{
    return point.x() >= monitor.left() && point.x() < monitor.right() && point.y() >= monitor.top()
           && point.y() < monitor.bottom();
}

// A normal rectangle that is not empty and has all four corners on some monitor.
bool OnMonitors(const QRect& normal, const QList<QRect>& monitors)
{
    if (normal.isEmpty())
        return false;
    const auto corners = Corners(normal);
    return std::all_of(corners.begin(), corners.end(), [&](const QPoint& corner) {
        return std::any_of(monitors.begin(), monitors.end(),
                           [&](const QRect& monitor) { return OnMonitor(corner, monitor); });
    });
}

// Where a span of `length` starts when centred over the span from `overStart`.
int Centred(int length, int overStart, int overLength) { return overStart + (overLength - length) / 2; }

}  // namespace

QByteArray TWindowPlacement::Encode() const
{
    QByteArray bytes(Size, '\0');
    const TFields fields = Fields(*this);
    for (size_t i = 0; i < fields.size(); ++i)
        qToLittleEndian(fields[i], bytes.data() + 4 * i);
    return bytes;
}

std::optional<TWindowPlacement> TWindowPlacement::Decode(const QByteArray& bytes)
{
    if (bytes.size() != Size)
        return std::nullopt;
    TFields f;
    for (size_t i = 0; i < f.size(); ++i)
        f[i] = qFromLittleEndian<qint32>(bytes.constData() + 4 * i);
    if (f[0] != Size || !std::all_of(f.begin() + 7, f.end(), WithinLimit))
        return std::nullopt;
    TWindowPlacement p;
    p.Flags = quint32(f[1]);
    p.ShowCmd = quint32(f[2]);
    p.MinPosition = QPoint(f[3], f[4]);
    p.MaxPosition = QPoint(f[5], f[6]);
    p.NormalPosition = QRect(f[7], f[8], f[9] - f[7], f[10] - f[8]);
    return p;
}

bool TFormPlacement::IsVisible(const TWindowPlacement& placement, const QList<QRect>& monitors)
{
    return placement.ShowCmd == TWindowPlacement::ShowMaximized
           || OnMonitors(placement.NormalPosition, monitors);
}

bool TFormPlacement::IsSoundToolbarState(const QByteArray& state, int toolbars)
{
    // The markers of QMainWindow's saved layout: the whole, the docked windows, the tool bars.
    enum : quint8 { VersionMarker = 0xff, ToolBarMarker = 0xfe, DockMarker = 0xfd, ToolBarMarkerEx = 0xfc };
    QDataStream stream(state);
    auto within = [&stream](qint32 value, qint32 max) {
        return stream.status() == QDataStream::Ok && value >= 0 && value <= max;
    };
    qint32 marker = 0;
    qint32 version = 0;
    stream >> marker >> version;
    if (marker != VersionMarker)
        return false;
    int items = 0;
    while (stream.status() == QDataStream::Ok && !stream.atEnd()) {
        quint8 section = 0;
        stream >> section;
        if (section == DockMarker) {
            qint32 docks = -1;
            stream >> docks;
            if (docks != 0)
                return false;
            qint32 skipped = 0;
            for (int i = 0; i < 6; ++i)  // the central widget's size, the owners of the four corners
                stream >> skipped;
        } else if (section == ToolBarMarker || section == ToolBarMarkerEx) {
            qint32 lines = -1;
            stream >> lines;
            if (!within(lines, toolbars))
                return false;
            for (int line = 0; line < lines; ++line) {
                qint32 area = -1;
                qint32 count = -1;
                stream >> area >> count;
                if (!within(area, 3) || !within(count, toolbars - items))
                    return false;
                items += count;
                for (int i = 0; i < count; ++i) {
                    QString name;
                    quint8 shown = 0;
                    qint32 position = 0;
                    qint32 size = 0;
                    stream >> name >> shown >> position >> size;
                    qint32 geometry[2] = {};
                    if (section == ToolBarMarkerEx)
                        stream >> geometry[0] >> geometry[1];
                }
            }
        } else {
            return false;
        }
    }
    return stream.status() == QDataStream::Ok;
}

QRect TFormPlacement::CenterOnScreen(const QRect& form, const QRect& screen)
{
    return QRect(QPoint(Centred(form.width(), screen.x(), screen.width()),
                        Centred(form.height(), screen.y(), screen.height())),
                 form.size());
}

QRect TFormPlacement::CenterOver(const QRect& form, const std::optional<QRect>& owner, const QRect& screen)
{
    if (!owner)
        return CenterOnScreen(form, screen);
    const int left = std::min(screen.x() + screen.width() - form.width(),
                              std::max(screen.x(), Centred(form.width(), owner->x(), owner->width())));
    const int top = std::min(screen.y() + screen.height() - form.height(),
                             std::max(screen.y(), Centred(form.height(), owner->y(), owner->height())));
    return QRect(QPoint(left, top), form.size());
}

TWindowState TFormPlacement::RestorePlacement(const TSettingsStore& settings, const TWindowState& window,
                                              const QList<QRect>& monitors, const QRect& screen)
{
    TWindowState placed = window;
    const auto stored = TWindowPlacement::Decode(settings.ReadBinary(Section, window.Name));
    if (!stored || !IsVisible(*stored, monitors)) {
        placed.Normal = CenterOnScreen(window.Normal, screen);
        return placed;
    }
    placed.Maximized = stored->ShowCmd == TWindowPlacement::ShowMaximized;
    // A maximised window stays so, but restored it would lie where no monitor shows it.
    placed.Normal = OnMonitors(stored->NormalPosition, monitors) ? stored->NormalPosition
                                                                 : CenterOnScreen(window.Normal, screen);
    if (!window.Resizable)
        placed.Normal.setSize(window.Normal.size());
    return placed;
}

void TFormPlacement::SavePlacement(TSettingsStore& settings, const TWindowState& window)
{
    // An unnamed window would share the key's default value with every other one.
    if (window.Name.isEmpty())
        return;
    TWindowPlacement placement;
    placement.ShowCmd = window.Maximized ? TWindowPlacement::ShowMaximized : TWindowPlacement::ShowNormal;
    placement.NormalPosition = window.Normal;
    settings.WriteBinary(Section, window.Name, placement.Encode());
}
