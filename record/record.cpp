// The parameter record ISX and the label of each of its slots.
#include "record/record.h"

#include "record/cp866.h"

// Slot 5 starts at 20 degrees; 11 and 12 hold the viscosity and density of water
// (0.0001015 is bits 0x38D4DC66; 998.8999 is bits 0x4479B998, two units in the last place below
// the single nearest to 998.9, yet printed as 998.9); the two thermal-expansion multipliers 13
// and 14 start at 1. One list serves the record and its copy for new medium files.
#define INITIAL_RECORD 0, 0, 0, 0, 0, 20.0f, 0, 0, 0, 0, 0, 0.0001015f, 998.8999f, 1.0f, 1.0f
const float ISX_INITIAL[kRecordSlots] = {INITIAL_RECORD};
float ISX[kRecordSlots] = {INITIAL_RECORD};
#undef INITIAL_RECORD

// Labels of the report lines; those of the inputs are the form's as well, kept in record.h. Leading
// and inner blanks, the Latin letters among the Cyrillic ones, the spellings, the TAB of slot 55
// and the byte 0x7F of slot 36 are part of the texts.
const char* const PRP[kRecordSlots + 1] = {
    /*  0 */ kInputLabels[0],
    /*  1 */ kInputLabels[1],
    /*  2 */ kInputLabels[2],
    /*  3 */ kInputLabels[3],
    /*  4 */ kInputLabels[4],
    /*  5 */ kInputLabels[5],
    /*  6 */ kInputLabels[6],
    /*  7 */ kInputLabels[7],
    /*  8 */ kInputLabels[8],
    /*  9 */ kInputLabels[9],
    /* 10 */ kInputLabels[10],
    /* 11 */ kInputLabels[11],
    /* 12 */ kInputLabels[12],
    /* 13 */ kInputLabels[13],
    /* 14 */ kInputLabels[14],
    /* 15 */ kInputLabels[15],
    /* 16 */ kInputLabels[16],
    /* 17 */ u8"Местные сопротивления:"_866,
    /* 18 */ u8"   До СУ ( от диафрагмы до 1 сопротивления )"_866,
    /* 19 */ u8"         ( между 1 и 2 сопротивлениями )"_866,
    /* 20 */ u8"   После СУ"_866,
    /* 21 */ u8"Материал трубопровода"_866,
    /* 22 */ u8"Материал СУ"_866,
    /* 23 */ u8"Определение недостающих для расчета данных"_866,
    /* 24 */ u8"   Абсолютное давление"_866,
    /* 25 */ u8"   Внутренний диаметр трубопровода"_866,
    /* 26 */ u8"        Р А С Ч Е Т :"_866,
    /* 27 */ u8"Вспомогательная величина"_866,
    /* 28 */ u8"Начальное приближение M"_866,
    /* 29 */ u8"Максимальное число Рейнольдса"_866,
    /* 30 */ u8"Минимальное  число Рейнольдса"_866,
    /* 31 */ u8"Минимальное допустимое число Рейнольдса"_866,
    /* 32 */ u8"Коэффициент расширения"_866,
    /* 33 */ u8""_866,
    /* 34 */ u8"Перепад давления в СУ"_866,
    /* 35 */ u8"Вспомогательная величина"_866,
    /* 36 */ u8"Для сильфонных и мембранных \u007FР"_866,
    /* 37 */ u8"Относитетельная шероховатость"_866,
    /* 38 */ u8"Верхняя граница относитетельной шероховатости"_866,
    /* 39 */ u8"Поправка на шероховатость"_866,
    /* 40 */ u8"       К(Ш) = A * B + M"_866,
    /* 41 */ u8"       Коэффициент  C"_866,
    /* 42 */ u8"       Коэффициент  A"_866,
    /* 43 */ u8"       Коэффициент  B"_866,
    /* 44 */ u8"Входна кромка диафрагмы острая"_866,
    /* 45 */ u8"Коэффициент расхода"_866,
    /* 46 */ u8"Вспомогательная величина F"_866,
    /* 47 */ u8"Относительное отклонение дельта"_866,
    /* 48 */ u8"Значение М равно"_866,
    /* 49 */ u8"Значение альфа"_866,
    /* 50 */ u8"Диаметр отверстия диафрагмы при 20 ^C"_866,
    /* 51 */ u8"Допустимое отклонение действительного диаметра СУ"_866,
    /* 52 */ u8"    П Р О В Е Р К А   Р А С Ч Е Т А"_866,
    /* 53 */ u8"QM равно"_866,
    /* 54 */ u8"Относительное отклонение QM от заданной величины Q"_866,
    /* 55 */ u8"Допустимое отклонение предельного расхода  \t    0.2%"_866,
    /* 56 */ u8"Погрешности измерения расхода"_866,
    /* 57 */ u8"    1. Первая составляющая"_866,
    /* 58 */ u8"    2. Вторая составляющая"_866,
    /* 59 */ u8"    3. Третья составляющая"_866,
    /* 60 */ u8"    4. K(Re)=[C+B*(10E6/Re)**0.75"_866,
    /* 61 */ u8"       Коэффициент  C"_866,
    /* 62 */ u8"       Коэффициент  B"_866,
    /* 63 */ u8"       K(Re)"_866,
    /* 64 */ u8"   П О Д Л Е Ж И Т   И З Г О Т О В Л Е Н И Ю"_866,
    /* 65 */ u8"     Д И А Ф Р А Г М А   Д И А М Е Т Р О М"_866,
    nullptr,
};
