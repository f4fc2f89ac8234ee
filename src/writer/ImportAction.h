#pragma once

// The writer's "Importar receitas...": asks for the files, imports them as one change of
// the notebook while a progress display shows how far it got and lets the user cancel,
// then says what was imported and skipped and why. Before anything is written it lists the
// categories that are a choice (new ones, cuisines, keywords), each to keep or leave.
// No widgets here: the window hands in its progress display, tests a scripted one.

#include "notebook/import/ImportCategories.h"
#include "platform/Services.h"

#include <QString>

namespace writer {

class ImportProgress
{
public:
    virtual ~ImportProgress() = default;
    // The bar goes from 0 to `steps`.
    virtual void begin(int steps) = 0;
    // Where the import stands; true when the user asked to cancel. Called for every recipe
    // read, so the display may keep the window painting here.
    virtual bool advance(int step, const QString &label) = 0;
    virtual void end() = 0;
};

class ImportAction
{
public:
    // The services must outlive this.
    explicit ImportAction(const platform::Services &services);

    // Asks for the files and imports them; true when recipes were added to the notebook
    // (the window then refreshes its lists).
    bool run(ImportProgress &progress);

    static QString fileFilter();
    // An entry of the list of categories: name, where it came from, how many recipes.
    static QString offerCaption(const notebook::import::CategoryOffer &offer);

private:
    // The categories that are a choice, shown with a box each; false when cancelled.
    bool chooseCategories(std::vector<notebook::import::CategoryOffer> &offers);

    platform::Services m_services;
    QString m_lastDir;
};

} // namespace writer
