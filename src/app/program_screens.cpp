/*
 * Fills one screen registry by passing it to the registration function of each subsystem in turn.
 * Only the settlement screens also receive the volumes, and only the entry screens the links.
 */
#include "app/program_screens.h"

#include "core/ui/screen_registry.h"
#include "eprescription/screens/register_eprescription.h"
#include "masterdata/screens/register_masterdata.h"
#include "prescriptions/screens/register_correction.h"
#include "service/screens/register_service_tools.h"
#include "service/screens/register_updates.h"
#include "settlement/screens/register_check_and_close.h"
#include "settlement/screens/register_settlement.h"

namespace wz::app {

void registerProgramScreens(ui::ScreenRegistry& registry, const core::Volumes& volumes,
                            prescriptions::EntryFormLinks links) {
    ui::registerShellScreens(registry);
    masterdata::registerMasterDataScreens(registry);
    // The links are moved on because this is their only user; a later registration that needs them
    // must take its copy before this line.
    prescriptions::registerEntryScreens(registry, std::move(links));
    eprescription::registerEPrescriptionScreens(registry);
    settlement::registerSettlementScreens(registry, volumes);
    service::registerUpdateScreens(registry);
    prescriptions::registerCorrectionScreens(registry);
    settlement::registerCheckAndCloseScreens(registry);
    service::registerServiceToolScreens(registry);
}

} // namespace wz::app
