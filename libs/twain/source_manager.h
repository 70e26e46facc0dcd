#pragma once

#include "sane_device.h"
#include "twain_protocol.h"

#include <QObject>
#include <QPointer>

#include <map>
#include <memory>
#include <vector>

class SaneSource;

// The source manager behind DSM_Entry: it keeps the applications that opened it, lists the SANE
// scanners as data sources, opens and closes them, lets the user choose one, and routes every
// triplet meant for a source to it. Used from the application's user-interface thread only.
class SourceManager
{
public:
    static SourceManager& instance();

    TW_UINT16 entry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                    TW_MEMREF data);

private:
    struct Application
    {
        TW_IDENTITY identity{};
        QPointer<QObject> parent;
        TW_UINT16 condition = TWCC_SUCCESS;
        std::size_t nextListed = 0; // MSG_GETNEXT's place in the list
        std::vector<std::unique_ptr<SaneSource>> sources;
    };

    TW_UINT16 managerEntry(Application& app, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
    TW_UINT16 openManager(TW_IDENTITY* origin, const TW_HANDLE* parent);
    TW_UINT16 closeManager(Application& app);
    TW_UINT16 openSource(Application& app, TW_IDENTITY* identity);
    TW_UINT16 closeSource(Application& app, const TW_IDENTITY* identity);
    TW_UINT16 userSelect(Application& app, TW_IDENTITY* identity);
    TW_UINT16 defaultSource(Application& app, TW_IDENTITY* identity);
    SaneSource* findSource(Application& app, TW_UINT32 id);

    const std::vector<SaneDeviceInfo>& listDevices();
    // The device a (possibly cut) product name stands for.
    SaneDeviceInfo deviceNamed(const QByteArray& productName) const;
    QByteArray defaultDeviceName() const;
    void setDefaultDeviceName(const QByteArray& name);

    std::map<TW_UINT32, Application> m_apps;
    TW_UINT32 m_nextId = 1;
    TW_UINT16 m_strayCondition = TWCC_SUCCESS; // for calls from applications that are not open
    std::vector<SaneDeviceInfo> m_devices;
    QByteArray m_defaultDevice; // remembered when it cannot be stored
};
