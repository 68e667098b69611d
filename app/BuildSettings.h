// The build settings: the hosts and product values that do not come from the configuration
// document. Read once at start-up from the settings file shipped with the assets
// (assets/settings.json) or from the file given with --settings.
#pragma once

#include <string>

struct BuildSettings {
    std::string configHostPrimary;    // plain-HTTP base address, no trailing "/"
    std::string configHostSecondary;  // the fallback configuration host
    std::string apiKey;               // one character, sent on every GET
    std::string statisticsHost;       // try-room host, plain-HTTP base address
    std::string passwordResetHost;    // host of the fixed password-reset endpoint
    int passwordResetPort = 0;
    std::string portalMobileSite;  // web address of the portal's mobile site
    std::string paymentSite;       // home page of the payment web site
    std::string storeWebHost;      // web address of the app store, for store links

    // Optional, for a host without a phone (the desktop program): the Facebook identity its
    // Facebook login answers with (none: the login is answered as cancelled), the address of the
    // development server that books its store purchases (none: every purchase fails), and the
    // address that stands for the premium-SMS number, given each text a phone would send there
    // (none: the texts are only logged).
    std::string facebookTestId;
    std::string facebookTestAccessToken;
    std::string facebookTestName;
    std::string facebookTestAvatarUrl;
    std::string devServerHost;
    std::string smsGateway;

    // Where a window's frames are drawn: "auto" (on the GPU where the platform has one, in software
    // otherwise), "accelerated" (on any GL the platform has, also a software rasterizer's) or
    // "software". Optional, "auto" when absent.
    std::string renderer = "auto";
};

// Whether `kind` names a way of drawing a window's frames ("auto", "accelerated", "software").
bool isRendererKind(const std::string& kind);

// Parses a settings document. Returns false with a message telling what to fix when a key is
// missing, has the wrong type or an impossible value.
bool parseBuildSettings(const std::string& json, BuildSettings& out, std::string& error);

// Reads and parses the file; an unreadable file is an error like a malformed one.
bool loadBuildSettings(const std::string& path, BuildSettings& out, std::string& error);

// The settings in effect for this process (empty until start-up installs them).
const BuildSettings& buildSettings();
void installBuildSettings(const BuildSettings& settings);
