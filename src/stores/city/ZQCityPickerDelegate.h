#pragma once
#include <QVariantMap>

#include "stores/city/ZQCity.h"

class ZQCityPickerController;

// Told what the city picker's user chose; the picker pops itself right after.
class ZQCityPickerDelegate {
public:
    virtual ~ZQCityPickerDelegate() = default;
    virtual void cityPickerControllerDidSelectCity(ZQCityPickerController* picker, const ZQCity& city) = 0;
    // A district record of the server: "region_name", "region_id" (the
    // picker's own "全城" has the empty id).
    virtual void cityPickerControllerDidSelectArea(ZQCityPickerController* picker, const QVariantMap& area) = 0;
    virtual void cityPickerControllerDidCancel(ZQCityPickerController* picker) = 0;
};

// Told the city tapped in the search results.
class ZQSearchResultControllerDelegate {
public:
    virtual ~ZQSearchResultControllerDelegate() = default;
    virtual void searchResultControllerDidSelectCity(const ZQCity& city) = 0;
};
