#pragma once
// The four networks, each with its ids for one ad size and the host class
// it talks to (same simple name as the class).

#include <string>
#include <string_view>

#include "game/ads/AdAbstract.h"

/// A network reached by one id per size (ad unit or placement) on its own host class:
/// banners and interstitials by that id, no native ads.
class IdAdNetwork : public AdAbstract {
public:
    void createBanner(int size, AdPosition position) override;
    void createInterstitial() override;
    bool showInterstitial() override;
    void showBanner(int size) override;
    void hideBanner(int size) override;
    void loadNativeAds(int) override {}

    const std::string& getId() const { return id_; }
    std::string_view getHostClass() const { return hostClass_; }

protected:
    IdAdNetwork(std::string_view hostClass, std::string id) : hostClass_(hostClass), id_(std::move(id)) {}

private:
    std::string_view hostClass_;
    std::string id_;
};

/// Banners and interstitials by ad unit id.
class AdMob : public IdAdNetwork {
public:
    explicit AdMob(std::string id = {});
};

/// The same calls as AdMob, by placement id, on its own host class.
class Facebook : public IdAdNetwork {
public:
    explicit Facebook(std::string id = {});
};

/// Interstitials and native ads; no banners. Its id is always empty (the host knows its own key).
class AppLovin : public IdAdNetwork {
public:
    AppLovin();
    void createBanner(int, AdPosition) override {}
    void showBanner(int) override {}
    void hideBanner(int) override {}
    void loadNativeAds(int count) override;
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
