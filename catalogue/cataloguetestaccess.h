#pragma once

#include "catalogue/catalogue.h"
#include "catalogue/cataloguecommit.h"

// For tests only: makes the steps of a catalogue's next saves fail, or the
// process die there (see CatalogueCommit::FaultInjection).
class CatalogueTestAccess
{
public:
    static void setFaultInjection(Catalogue &catalogue, CatalogueCommit::FaultInjection injection)
    {
        if (!injection) {
            catalogue.m_faultInjection = {};
            return;
        }
        catalogue.m_faultInjection = [injection = std::move(injection)](int step) {
            return injection(CatalogueCommit::Step(step));
        };
    }
};
