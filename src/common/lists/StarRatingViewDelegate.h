#pragma once

class RXStarRatingView;

// Told the new score of a star view, a fraction from 0 to 1 with two decimals.
class StarRatingViewDelegate {
public:
    virtual ~StarRatingViewDelegate() = default;
    virtual void starRatingView(RXStarRatingView* view, float score)
    {
        (void)view;
        (void)score;
    }
};
