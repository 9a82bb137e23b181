#pragma once
// The settings records held by the application core and copied into every background thread, with the
// names of the meta fields they are stored under and their defaults. Loading and saving is done by the
// core (TBaseSystem), which knows which database holds which record.
// Thread: plain values; any thread. Errors: none.

#include "uConsts.h"
#include "uDateTime.h"
#include "dOzkRest.h"        // TProxySettings (the REST client takes it as it is)
#include "uFilterSettings.h" // TDateRangeSettings, TFilterSettings (they live beside the store)

#include <QString>

// The default range of a date setting: 12 months back, 3 months ahead, relative.
inline TDateRangeSettings DefaultDateRangeSettings() {
    TDateRangeSettings r;
    r.MonthsPast = 12;
    r.MonthsFuture = 3;
    r.ByRelativeTimerange = true;
    return r;
}

struct TSyncSettings {
    TDateRangeSettings MeetingsDateRange = DefaultDateRangeSettings();
    TDateRangeSettings DocsDateRange = DefaultDateRangeSettings();
    bool IntervalEnabled = true;
    int Interval = 60; // minutes
    bool OnLogin = true;
    bool WithoutWifi = true;
    // Content transfers in flight during a synchronisation (1: one after the other).
    int ParallelTransfers = 4;
    static constexpr int MaxParallelTransfers = 8;
};

struct TSettings {
    TSyncSettings Sync;
    TProxySettings Proxy;
    int LockAppTimeout = 10; // minutes
    int ShowMeetingsDaysPast = 14;
    int ShowMeetingsDaysFuture = 14;
    bool ShowSynchronizedBackground = true;
    bool TouchIDSupported = false;
    bool UseTouchID = false;
    TFilterSettings Filter;
    TGlobalIDMode GlobalIDMode = TGlobalIDMode::gimDefaultOnlyTopID;
    QString GlobalIDModeHeader;
    QString LastBrowsingDir;
};

// The default of a date setting that was never stored: today as "yyyy-mm-dd" (zero-padded, so that the
// ISO date reader accepts it).
inline QString TodayAsSettingText(TDateTime AToday) { return AToday.Date().toString(QStringLiteral("yyyy-MM-dd")); }

// Meta field names of the settings (stored upper case).
namespace SettingsKeys {
// Global settings (meta database).
inline const QString SyncMeetingsMonthsPast = QStringLiteral("SYNCMEETINGSMONTHSPAST");
inline const QString SyncMeetingsMonthsFuture = QStringLiteral("SYNCMEETINGSMONTHSFUTURE");
inline const QString SyncMeetingsFrom = QStringLiteral("SYNCMEETINGSFROM");
inline const QString SyncMeetingsTo = QStringLiteral("SYNCMEETINGSTO");
inline const QString SyncMeetingsByRelativeTimerange = QStringLiteral("SYNCMEETINGSBYRELATIVETIMERANGE");
inline const QString SyncDocsMonthsPast = QStringLiteral("SYNCDOCSMONTHSPAST");
inline const QString SyncDocsMonthsFuture = QStringLiteral("SYNCDOCSMONTHSFUTURE");
inline const QString SyncDocsFrom = QStringLiteral("SYNCDOCSFROM");
inline const QString SyncDocsTo = QStringLiteral("SYNCDOCSTO");
inline const QString SyncDocsByRelativeTimerange = QStringLiteral("SYNCDOCSBYRELATIVETIMERANGE");
inline const QString ShowMeetingsDaysPast = QStringLiteral("SHOWMEETINGSDAYSPAST");
inline const QString ShowMeetingsDaysFuture = QStringLiteral("SHOWMEETINGSDAYSFUTURE");
inline const QString SyncWithoutWifi = QStringLiteral("SYNCWITHOUTWIFI");
inline const QString SyncOnLogin = QStringLiteral("SYNCONLOGIN");
inline const QString SyncIntervalEnabled = QStringLiteral("SYNCINTERVALENABLED");
inline const QString SyncInterval = QStringLiteral("SYNCINTERVAL");
inline const QString SyncParallelTransfers = QStringLiteral("SYNCPARALLELTRANSFERS");
inline const QString LockAppTimeout = QStringLiteral("LOCKAPPTIMEOUT");
inline const QString ShowSynchronizedBackground = QStringLiteral("SHOWSYNCHRONIZEDBACKGROUND");
inline const QString UseTouchID = QStringLiteral("USETOUCHID");
inline const QString LastBrowsingDir = QStringLiteral("LASTBROWSINGDIR");
inline const QString ProxyEnabled = QStringLiteral("PROXYENABLED");
inline const QString ProxyPort = QStringLiteral("PROXYPORT");
inline const QString ProxyURL = QStringLiteral("PROXYURL");
inline const QString ProxyUsername = QStringLiteral("PROXYUSERNAME"); // encrypted
inline const QString ProxyPassword = QStringLiteral("PROXYPASSWORD"); // encrypted
// Instance settings (active instance database).
inline const QString FilterMeetingsMonthsPast = QStringLiteral("FILTERMEETINGSMONTHSPAST");
inline const QString FilterMeetingsMonthsFuture = QStringLiteral("FILTERMEETINGSMONTHSFUTURE");
inline const QString FilterMeetingsFrom = QStringLiteral("FILTERMEETINGSFROM");
inline const QString FilterMeetingsTo = QStringLiteral("FILTERMEETINGSTO");
inline const QString FilterMeetingsByRelativeTimerange = QStringLiteral("FILTERMEETINGSBYRELATIVETIMERANGE");
inline const QString FilterMeetingsByDate = QStringLiteral("FILTERMEETINGSBYDATE");
inline const QString FilterMeetingsByCommitteeID = QStringLiteral("FILTERMEETINGSBYCOMMITTEEID");
inline const QString FilterHideMeetingsWithoutContent = QStringLiteral("FILTERHIDEMEETINGSWITHOUTCONTENT");
inline const QString FilterMeetingsCommitteeIDList = QStringLiteral("FILTERMEETINGSCOMMITTEEIDLIST");
inline const QString FilterMeetingsMeetingState = QStringLiteral("FILTERMEETINGSMEETINGSTATE");
inline const QString GlobalIDMode = QStringLiteral("GLOBALIDMODE");
inline const QString GlobalIDModeHeader = QStringLiteral("GLOBALIDMODEHEADER");
} // namespace SettingsKeys
