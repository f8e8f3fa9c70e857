#pragma once
// The four networks, each with its ids for one ad size and the host class
// it talks to (same simple name as the class).

#include <string>

#include "game/ads/AdAbstract.h"

/// Banners and interstitials by ad unit id; no native ads.
class AdMob : public AdAbstract {
public:
    AdMob() = default;
    explicit AdMob(std::string id) : id_(std::move(id)) {}
    void createBanner(int size, AdPosition position) override;
    void createInterstitial() override;
    bool showInterstitial() override;
    void showBanner(int size) override;
    void hideBanner(int size) override;
    void loadNativeAds(int) override {}

    const std::string& getId() const { return id_; }

private:
    std::string id_;
};

/// The same calls as AdMob, by placement id, on its own host class.
class Facebook : public AdAbstract {
public:
    Facebook() = default;
    explicit Facebook(std::string id) : id_(std::move(id)) {}
    void createBanner(int size, AdPosition position) override;
    void createInterstitial() override;
    bool showInterstitial() override;
    void showBanner(int size) override;
    void hideBanner(int size) override;
    void loadNativeAds(int) override {}

    const std::string& getId() const { return id_; }

private:
    std::string id_;
};

/// Interstitials and native ads; no banners (the host knows its own key).
class AppLovin : public AdAbstract {
public:
    void createBanner(int, AdPosition) override {}
    void createInterstitial() override;
    bool showInterstitial() override;
    void showBanner(int) override {}
    void hideBanner(int) override {}
    void loadNativeAds(int count) override;

    const std::string& getId() const { return id_; }

private:
    std::string id_;
};

/// Banners and interstitials by api key and spot id; no native ads.
class Nend : public AdAbstract {
public:
    Nend() = default;
    Nend(std::string apiKey, int spotId) : apiKey_(std::move(apiKey)), spotId_(spotId) {}
    void createBanner(int size, AdPosition position) override;
    void createInterstitial() override;
    bool showInterstitial() override;
    void showBanner(int size) override;
    void hideBanner(int size) override;
    void loadNativeAds(int) override {}

    const std::string& getApiKey() const { return apiKey_; }
    int getSpotId() const { return spotId_; }

private:
    std::string apiKey_;
    int spotId_ = 0;
};
