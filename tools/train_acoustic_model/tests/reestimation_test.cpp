/*
 * Trains on utterances sampled from the known model and checks the reestimation and phone-book
 * training. The likelihood of each pass must not fall, allowing only rounding. Held-out single
 * units must be classified by Viterbi score, and the alignment must place the true unit
 * boundaries. Training with 1 or 3 jobs on the same data must give exactly equal parameters. After
 * phone-book training, every unit must draw from one book per stream, and that book must belong to
 * it alone.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "tools/train_acoustic_model/reestimation.h"
#include "tools/train_acoustic_model/tests/known_model.h"

namespace {

using namespace train_acoustic_model;
using known_model::kUnits;

TEST(Reestimation, RecoversAKnownModelAndNeverLowersTheLikelihood) {
  known_model::Source source(11);
  std::vector<Utterance> training = source.Sequences(120);
  std::vector<double> curve;
  const AcousticModel model = known_model::Train(training, known_model::SmallOptions(), &curve);
  // SmallOptions sets 5 iterations, and there is one likelihood value per pass.
  ASSERT_EQ(curve.size(), 5u);
  // The 1e-9 slack allows for rounding only; any real drop fails.
  for (std::size_t i = 1; i < curve.size(); ++i) EXPECT_GE(curve[i], curve[i - 1] - 1e-9) << "pass " << i;

  int correct = 0, total = 0;
  for (int i = 0; i < 90; ++i) {
    const int unit = i % 3;
    Utterance held_out = source.Sample({unit});
    NormaliseUtterance(model, held_out);
    correct += known_model::Classify(model, held_out) == unit;
    ++total;
  }
  // Integer arithmetic: 90 * 95 / 100 = 85 must be right.
  EXPECT_GE(correct, total * 95 / 100) << correct << " of " << total;
}

TEST(Reestimation, AlignmentFindsTheTrueUnitBoundaries) {
  known_model::Source source(5);
  std::vector<Utterance> training = source.Sequences(120);
  const AcousticModel model = known_model::Train(training, known_model::SmallOptions());
  std::vector<int> truth;
  Utterance u = source.Sample({0, 1, 2, 1, 0}, &truth);
  NormaliseUtterance(model, u);
  // The HMM sequence comes from the utterance's labels, so path entries index positions in that
  // sequence.
  TrainingUtterance sequence{&u.normalised, HmmSequence(model, u.labels)};
  double score = 0.0;
  const std::vector<int> path = ViterbiAlignment(model, sequence, &score);
  ASSERT_EQ(path.size(), truth.size());
  EXPECT_TRUE(std::isfinite(score));
  const int units[] = {0, 1, 2, 1, 0};
  int agree = 0;
  // units[path[t]] is the unit the alignment assigns to frame t, and truth[t] / 3 is the unit that
  // produced it.
  for (std::size_t t = 0; t < path.size(); ++t) agree += units[path[t]] == truth[t] / 3;
  EXPECT_GE(agree * 100, static_cast<int>(path.size()) * 95);

  // Fewer frames than states: no path.
  Utterance short_one = source.Sample({1});
  NormaliseUtterance(model, short_one);
  // With 2 frames for a 3-state unit, no path fits, and the alignment must be empty.
  short_one.normalised.frames = 2;
  TrainingUtterance too_short{&short_one.normalised, {model.HmmIndex("m")}};
  EXPECT_TRUE(ViterbiAlignment(model, too_short, &score).empty());
}

TEST(Reestimation, ResultsDoNotDependOnTheNumberOfJobs) {
  // Equal seeds give identical utterances, so any difference can only come from the number of
  // jobs.
  known_model::Source first(9), second(9);
  std::vector<Utterance> a = first.Sequences(70), b = second.Sequences(70);
  TrainingOptions one = known_model::SmallOptions(), three = one;
  one.jobs = 1;
  three.jobs = 3;
  const AcousticModel x = known_model::Train(a, one), y = known_model::Train(b, three);
  ASSERT_EQ(x.states.size(), y.states.size());
  // The check is exact equality, not closeness: the split across jobs must not change even the
  // rounding.
  for (std::size_t s = 0; s < x.states.size(); ++s) EXPECT_EQ(x.states[s].logWeights, y.states[s].logWeights);
  for (std::size_t r = 0; r < x.transitions.size(); ++r)
    EXPECT_EQ(x.transitions[r].stay, y.transitions[r].stay);
}

TEST(PhoneBooks, EveryUnitDrawsFromItsOwnBooksAndTheLikelihoodNeverFalls) {
  known_model::Source source(13);
  std::vector<Utterance> training = source.Sequences(120);
  std::vector<double> curve;
  const AcousticModel model = known_model::WithPhoneBooks(training, known_model::SmallOptions(), &curve);
  // Phone-book training returns 4 likelihood values.
  ASSERT_EQ(curve.size(), 4u);
  for (std::size_t i = 1; i < curve.size(); ++i) EXPECT_GE(curve[i], curve[i - 1] - 1e-9) << "pass " << i;
  ASSERT_TRUE(model.HasPhoneBooks());
  for (int s = 0; s < model.streams(); ++s) {
    std::set<int> books;
    for (const std::string& unit : kUnits) {
      const HmmEntry& hmm = model.hmms[static_cast<std::size_t>(model.HmmIndex(unit))];
      for (int state : hmm.states)
        EXPECT_EQ(model.states[state].books[s], model.states[hmm.states[0]].books[s]);
      books.insert(model.states[hmm.states[0]].books[s]);
    }
    // Each unit must get a different book, and none may use book 0.
    EXPECT_EQ(books.size(), kUnits.size()) << "stream " << s;
    EXPECT_EQ(books.count(0), 0u) << "stream " << s;
  }
  int correct = 0, total = 0;
  for (int i = 0; i < 90; ++i) {
    Utterance held_out = source.Sample({i % 3});
    NormaliseUtterance(model, held_out);
    correct += known_model::Classify(model, held_out) == i % 3;
    ++total;
  }
  EXPECT_GE(correct, total * 95 / 100) << correct << " of " << total;
}

TEST(PhoneBooks, ResultsDoNotDependOnTheNumberOfJobs) {
  known_model::Source first(17), second(17);
  std::vector<Utterance> a = first.Sequences(70), b = second.Sequences(70);
  TrainingOptions one = known_model::SmallOptions(), three = one;
  one.jobs = 1;
  three.jobs = 3;
  const AcousticModel x = known_model::WithPhoneBooks(a, one), y = known_model::WithPhoneBooks(b, three);
  ASSERT_EQ(x.books.size(), y.books.size());
  for (std::size_t s = 0; s < x.books.size(); ++s) {
    ASSERT_EQ(x.books[s].size(), y.books[s].size());
    for (std::size_t k = 0; k < x.books[s].size(); ++k)
      EXPECT_EQ(x.books[s][k].centres, y.books[s][k].centres);
  }
  for (std::size_t s = 0; s < x.states.size(); ++s) EXPECT_EQ(x.states[s].logWeights, y.states[s].logWeights);
  // Training also rewrites the normalisation scales, so they too must not depend on the number of
  // jobs.
  EXPECT_EQ(x.normalisation.scales, y.normalisation.scales);
}

}  // namespace
