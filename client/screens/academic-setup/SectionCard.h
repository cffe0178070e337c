#pragma once

#include "screens/academic-common/AcademicRecords.h"

#include "kit/Card.h"

namespace korvex {

// One school section: its code as a badge, its status, its name and where it is used.
class SectionCard : public Card {
    Q_OBJECT
public:
    explicit SectionCard(const SchoolSection &section, QWidget *parent = nullptr);
};

} // namespace korvex
